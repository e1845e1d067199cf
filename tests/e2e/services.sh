#!/usr/bin/env bash
# The player services against the stand-in of the maker's servers (tools/standin): the remote
# configuration and the privacy notice's requests with their exact queries, the banner's lines,
# fades, auto-close and pings, the strip through the gate to the confirm alert, the seen file
# written only after the fade-in, replies that are invalid, 304, 500 or dropped, no request at all
# on "calvina", and the reminders on a device run: once per run in their slots, again after more
# than 1800 s away, the "itunes" first-permission delay, and the rate dialog the remote
# configuration switches on.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "${SHOTS_DIR:-$out}" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
from urllib.parse import urlsplit, parse_qsl
bin, out, shots, standin = sys.argv[1:5]

srv = subprocess.Popen([sys.executable, standin, "--port", "0"], stdout=subprocess.PIPE, text=True)
base = srv.stdout.readline().split()[-1]  # "standin: http://127.0.0.1:PORT"
host = urlsplit(base).netloc
game = None

def fail(msg):
    print("FAIL:", msg)
    if game: game.p.kill()
    srv.kill()
    sys.exit(1)

def post(path, rule=None):
    data = json.dumps(rule or {}).encode()
    urllib.request.urlopen(urllib.request.Request(base + path, data=data, method="POST")).read()

def script(*rules):
    post("/_standin/reset")
    for r in rules: post("/_standin/script", r)

class Game:
    def __init__(self, docs, *args):
        self.p = subprocess.Popen([bin, "--headless", "--seed", "11", "--screen", "360x640", "--docs", docs,
                                   "--server", base, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    def ask(self, cmd):
        if os.environ.get("TRACE"): print(">", cmd, file=sys.stderr, flush=True)
        self.p.stdin.write(cmd + "\n"); self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line: fail("the game ended at: " + cmd)
        return json.loads(line)
    def find(self, name): return self.ask("find " + name)
    def centre(self, name):
        f = self.find(name)
        if not f: fail("nothing named " + name)
        b = f[0]["bounds"]
        return (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
    def tap(self, name, dx=0):
        x, y = self.centre(name)
        self.ask(f"tap {x + dx} {y}")
    def quit(self):
        self.ask("quit"); self.p.wait()
    def requests(self):
        return [u for u in self.ask("requests")]

def pass_gate(g):
    """Answers the parents' question the game shows (every target asks it)."""
    g.ask("wait 600")
    q = g.find("question")
    if not q: fail("no parental gate")
    if g.ask("alert") is not None: fail("an alert opened before the gate was passed")
    a, b = [int(t) for t in q[0]["text"].replace("=", "").split("+")]
    for digit in str(a + b):
        g.tap("button_" + digit); g.ask("wait 100")
    g.tap("continue"); g.ask("wait 1200")

def split(url):
    u = urlsplit(url)
    return u.path, parse_qsl(u.query, keep_blank_values=True)

def shot(g, name):
    g.ask(f"screenshot {shots}/services_{name}.png")

# --- 1. "play" on a device: both requests, the banner, its pings and the seen file -----------------
docs = out + "/docs"
script({"path": "/get_gdpr_config.php", "query": {"action": "open"}, "delay_ms": 400})
game = g = Game(docs, "--target", "play", "--env", "device", "--platform", "Android", "--api", "30")
g.ask("plugin install plugin.kavuro.notifications_v2")
g.ask("wait 700")   # the start (250 ms), the title's show at the middle of its fade, the banner's fade-in
sent = g.requests()
paths = [split(u) for u in sent]
# The remote configuration shows the more-games button, which asks for the cross-promotion list.
if [p for p, _ in paths] != ["/c/kavuro_rc.php", "/cooking_games/list.php", "/get_gdpr_config.php",
                             "/get_gdpr_config.php"]:
    fail(f"requests at the start: {sent}")
rc, _, gd, ping = paths
if [k for k, _ in rc[1]] != ["a", "s", "v", "vs", "b", "as"] or dict(rc[1]) != {
        "a": "mivoria", "s": "play", "v": "1.34", "vs": "1.34", "b": dict(rc[1])["b"], "as": "0"} or not dict(rc[1])["b"]:
    fail(f"remote configuration query: {rc}")
if [k for k, _ in gd[1]] != ["store", "app", "bid", "fv"] or dict(gd[1]) != {
        "store": "play", "app": "mivoria", "bid": "com.kavuro.mivoria", "fv": "0"}:
    fail(f"privacy query {gd}")
if ping[1] != gd[1] + [("action", "open")]: fail(f"open ping: {ping}")
ev = [e for e in g.ask("events") if e.get("name") == "remote_config_event"]
if len(ev) != 1 or ev[0].get("rateDialog") is not True or ev[0].get("more_kavuro_games") is not True or ev[0].get("status") != "refresh":
    fail(f"remote_config_event: {ev}")
if not g.find("gdpr_notice"): fail("no banner")
l1, l2 = g.find("line_1"), g.find("line_2")
if not l1 or l1[0]["text"] != "We use device identifiers to show ads." or l2[0]["text"] != "Tap here to read our privacy policy.":
    fail(f"banner lines {l1} {l2}")
strip = g.find("strip")[0]["bounds"]
if abs((strip[3] - strip[1]) - 36) > 0.01: fail(f"strip height {strip}")
shot(g, "banner")
if os.path.exists(docs + "/gdpr_notice.json"): fail("seen file before the open ping's reply")
g.ask("wait 500")
if not os.path.exists(docs + "/gdpr_notice.json"): fail("no seen file after the open ping's reply")

# The strip: through the parents' question to the confirm alert; "Yes" opens the server's page.
g.tap("strip", dx=-100)
kids = g.ask("tree")["children"]
g.ask("wait 100")
kids = [k["name"] for k in g.ask("tree")["children"]]
if kids[-1] != "gdpr_notice" or "parental_gate" not in kids: fail(f"the banner is not above the gate: {kids}")
shot(g, "above_gate")
pass_gate(g)
a = g.ask("alert")
if not a or a["title"] != "Confirm" or a["buttons"] != ["No", "Yes"]: fail(f"confirm alert {a}")
g.ask("answer 2")
urls = g.ask("urls")
if urls != [f"https://{host}/privacy-policy.shtml"]: fail(f"privacy page {urls}")

# The close button: a 50 ms fade, then the close ping.
cx, cy = g.centre("close")
g.ask(f"touch began {cx} {cy}")   # the button closes on the touch's start
g.ask("wait 17")
fading = g.ask("tree gdpr_notice")
if not fading or not 0 < fading["alpha"] < 1: fail(f"the banner went without its fade: {fading}")
g.ask("wait 100")
g.ask(f"touch ended {cx} {cy}")
if g.find("gdpr_notice"): fail("the banner stayed after its close")
# (the ad library's settings request, 1 s after its load, and the house ads' referrer ping from
# their init fall in between)
closes = [split(u) for u in g.requests() if "/ads/" not in u and "/kavuro_xp.php" not in u]
if closes != [("/get_gdpr_config.php", gd[1] + [("action", "close")])]: fail(f"close ping {closes}")

# The reception: the reminders, once per run, in their slots, every text once.
texts = None
g.tap("button_start")
g.ask("wait 1500")
if g.ask("scene")["scene"] != "scene_reception": fail("no reception")
seen_calls = 0
def schedules():
    """The plug-in's calls since the last look."""
    global seen_calls
    calls = g.ask("plugin calls plugin.kavuro.notifications_v2")
    new, seen_calls = calls[seen_calls:], len(calls)
    return new
calls = schedules()
names = [c["function"] for c in calls]
if names[:3] != ["SetDebugMode", "SetExactMode", "cancel_all"]: fail(f"plug-in calls {names}")
sch = [c["args"][0] for c in calls if c["function"] == "schedule_notification"]
slots = [3600, 21600, 43200, 86400, 172800, 259200, 345600, 432000, 518400, 604800]
if [s["delay"] for s in sch] != slots: fail(f"slots {sch}")
if len({s["text"] for s in sch}) != 10: fail(f"a text repeated {sch}")
# The next patient schedules nothing more.
g.tap("button_home"); g.ask("wait 1500"); g.tap("button_start"); g.ask("wait 1500")
if [c for c in schedules() if c["function"] == "schedule_notification"]: fail("a later patient scheduled again")
# 1800 s away: nothing; 1801 s: everything again from now.
for away, again in ((1800, False), (1801, True)):
    g.ask("system suspend"); g.ask(f"clock {away}"); g.ask("system resume"); g.ask("wait 100")
    c = schedules()
    got = [x["args"][0] for x in c if x["function"] == "schedule_notification"]
    if again != bool(got) or (again and ([s["delay"] for s in got] != slots or "cancel_all" not in [x["function"] for x in c])):
        fail(f"after {away} s away: {c}")
# The rate dialog, switched on by the remote configuration, is due a day after its first chance.
g.ask("clock 90000")
g.tap("button_home"); g.ask("wait 1500"); g.tap("button_start"); g.ask("wait 1500")
a = g.ask("alert")
if not a or a["buttons"] != ["Rate", "Remind me later"]: fail(f"no rate dialog at the reception: {a}")
shot(g, "rate_dialog")
g.ask("answer 2")
g.quit()

# --- 2. The next run on the same device asks nothing of the privacy server ---------------------------
game = g = Game(docs, "--target", "play")
g.ask("wait 1500")
# (the more-games button asks for its list again while none of its icons is kept)
sent = [split(u)[0] for u in g.requests() if "/cooking_games/" not in u]
if sent != ["/c/kavuro_rc.php"]: fail(f"second run: {sent}")
if g.find("gdpr_notice"): fail("banner on the second run")
g.quit()

# --- 3. "calvina": no request at all ---------------------------------------------------------------
game = g = Game(out + "/docs_c")
g.ask("wait 1500"); g.tap("button_start"); g.ask("wait 1500")
if g.requests(): fail("calvina sent requests")
g.quit()

# --- 4. Replies that show nothing and write nothing ------------------------------------------------
# The privacy reply's status is not looked at (its body decides); the remote configuration takes
# only 200 and 304, so its 500 keeps the fixture's valid body and is still refused.
for name, rule, rc_rule in (("invalid", {"preset": "invalid"}, {"preset": "invalid"}),
                            ("500", {"status": 500, "body": "<html>Internal error</html>"}, {"status": 500}),
                            ("304", {"status": 304, "body": ""}, {"status": 304, "body": ""}),
                            ("dropped", {"drop": True}, {"drop": True}),
                            ("no text", {"body": '{"t": 7, "n": 1}'}, {"body": '{"success": false, "rd": 1}'}),
                            ("hostile", {"preset": "hostile"}, {"preset": "hostile"})):
    script(dict(rule, path="/get_gdpr_config.php"), dict(rc_rule, path="/c/kavuro_rc.php"))
    d = out + "/docs_" + name.replace(" ", "_")
    game = g = Game(d, "--target", "play")
    g.ask("wait 1500")
    shown = g.find("gdpr_notice")
    if name == "hostile":
        # Valid JSON meant to hurt: at most ten lines, the strip on the screen, the default page.
        if not shown: fail("hostile: no banner")
        if g.find("line_11") or not g.find("line_10"): fail("hostile: lines not held to ten")
        shot(g, "hostile")
        g.tap("strip", dx=-100); pass_gate(g); g.ask("answer 2")
        if g.ask("urls") != [f"https://{host}/privacy-policy.shtml"]: fail("hostile: page")
    elif shown or os.path.exists(d + "/gdpr_notice.json"):
        fail(f"{name}: a banner or a seen file")
    ev = [e for e in g.ask("events") if e.get("name") == "remote_config_event"]
    # The hostile reply succeeds with an "rd" that is no 1 and an "mg" of null (absent).
    want = [{"name": "remote_config_event", "status": "refresh", "rateDialog": False}] if name == "hostile" else []
    if ev != want: fail(f"{name}: remote configuration {ev}")
    g.quit()
script()

# --- 5. A short auto-close; the seen file at once after the fade-in without pings -------------------
script({"path": "/get_gdpr_config.php", "body": '{"t": "Auto\\\\nclose", "ttc": 2000, "n": 0}'})
game = g = Game(out + "/docs_auto", "--target", "play")
g.ask("wait 800")
if not g.find("gdpr_notice"): fail("auto: no banner")
if not os.path.exists(out + "/docs_auto/gdpr_notice.json"): fail("auto: no seen file after the fade-in")
shot(g, "auto_close")
if [split(u)[1][-1] for u in g.requests() if "gdpr" in u][-1][0] == "action": fail("a ping without n")
g.ask("wait 1500")
if not g.find("gdpr_notice"): fail("auto-close: closed before its 2000 ms")
g.ask("wait 300")
if g.find("gdpr_notice"): fail("auto-close did not close")
g.quit()

# --- 6. "itunes" on a device: the first permission waits 180 s -------------------------------------
script()
game = g = Game(out + "/docs_i", "--target", "itunes", "--env", "device", "--platform", "iPhone OS")
g.ask("wait 1500"); g.tap("button_start"); g.ask("wait 1500")
if g.ask("notifications")["scheduled"]: fail("itunes scheduled before 180 s")
g.ask("clock 200")
g.tap("button_home"); g.ask("wait 1500"); g.tap("button_start"); g.ask("wait 3000")
n = g.ask("notifications")
if [s["delay"] for s in n["scheduled"]] != slots: fail(f"itunes after 180 s: {n}")
g.quit()
srv.kill()
print("services: ok")
PY
