#!/usr/bin/env bash
# The house ads end to end with the real ad core, against the stand-in of the maker's servers:
# "play" on an Android device whose ad settings hold one house hook. The core starts the house
# ads, its interstitial walk loads the hook (creative, template, pictures into "xpcache/", the
# "loaded" ping; the stand-in deciphers the ids), the reception shows it at "new_patient" (the
# first request of the run, allowed for a hook with s 1), the action passes the parents' question
# and opens the store page, the core hears "clicked" then "closed" and walks again 1 s later.
# Then fresh installs whose replies fail each stage (their failure texts, no picture kept) or must
# change nothing outside the cache: a hostile creative and a picture with a content type that is
# not exactly "image/png". With SHOTS_DIR the shown creative and the screen after its close are
# kept there.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "${SHOTS_DIR:-$out}" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
from urllib.parse import urlsplit, parse_qsl
bin, out, shots, standin = sys.argv[1:5]
ADID = "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f"

srv = subprocess.Popen([sys.executable, standin, "--port", "0", "--adid", ADID, "--creative", "rating"],
                       stdout=subprocess.PIPE, text=True)
base = srv.stdout.readline().split()[-1]  # "standin: http://127.0.0.1:PORT"
game = None

def fail(msg):
    print("FAIL:", msg)
    if game: game.kill()
    srv.kill()
    sys.exit(1)

def post(path, rule):
    urllib.request.urlopen(urllib.request.Request(base + path, data=json.dumps(rule).encode(), method="POST")).read()

def standin_log():
    with urllib.request.urlopen(base + "/_standin/requests") as r:
        return json.loads(r.read())

# One house hook, the only interstitial of "play", allowed as the first ad of a run (s 1), at the
# waiting room's place only.
settings = {"c": "-- Stand-in --", "cc": "00", "eu": "0", "a": "mivoria", "u": "1", "uh": "6", "h": "new_patient",
            "tba": "120", "s": {"play": [
                {"p": "kavuro", "pid": "mivoria", "sid": "mivoria", "tid": "", "ty": "interstitial", "pr": 1,
                 "cap": 3, "v": "3", "t": "60", "s": 1, "f": 0, "par": "{\"url_params\": \"&xp=standin\"}",
                 "mid": 0, "fpe": 0, "we": ""}]}}
post("/_standin/script", {"path": "/ads/get_settings_v3.php", "body": json.dumps(settings)})

with open(out + "/utils.json", "w") as f:
    json.dump({"functions": {"get_random_UUID": {"result": ADID}}}, f)
docs = out + "/docs"
game = subprocess.Popen([bin, "--headless", "--target", "play", "--env", "device", "--platform", "Android",
                         "--api", "30", "--seed", "5", "--screen", "360x640", "--docs", docs, "--server", base],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

def ask(cmd):
    if os.environ.get("TRACE"): print(">", cmd, file=sys.stderr, flush=True)
    game.stdin.write(cmd + "\n"); game.stdin.flush()
    line = game.stdout.readline()
    if not line: fail("the game ended at: " + cmd)
    return json.loads(line)

def find(name): return ask("find " + name)
def tap(name):
    f = find(name)
    if not f: fail("nothing named " + name)
    b = f[0]["bounds"]
    ask(f"tap {(b[0] + b[2]) / 2} {(b[1] + b[3]) / 2}")
def shot(name): ask(f"screenshot {shots}/house_ads_{name}.png")
def house_events(evs): return [e for e in evs if e.get("name") == "interstitial_event" and e.get("provider") == "kavuro"]

if not ask("plugin install plugin.kavuro.nativeutils " + out + "/utils.json").get("ok"): fail("plugin install")

# --- The load: init, the walk's first preload, the three stages and the pings ---------------------
ask("wait 15000")
if ask("scene")["scene"] != "menu": fail("no title")
sent = [urlsplit(u) for u in ask("requests")]
xp = [(u.path, dict(parse_qsl(u.query, keep_blank_values=True))) for u in sent if u.path == "/kavuro_xp.php"]
kinds = ["ref" if "ref" in q else "tpl" if "tpl" in q else "cn:" + q["cn"] if "cn" in q else "creative" for _, q in xp]
if kinds != ["ref", "creative", "tpl", "cn:loaded"]: fail(f"house-ad requests {kinds} {[u.geturl() for u in sent]} {ask('events')}")
creative = xp[1][1]
want = {"o": "portrait", "s": "play", "w": "320", "h": "568.88888888889", "a": "mivoria", "q": "",
        "app_version": "1.34", "api": "30", "xp": "standin"}
for k, v in want.items():
    if creative.get(k) != v: fail(f"creative query {k}: {creative}")
if list(creative)[:11] != ["o", "s", "aaid", "w", "h", "a", "q", "app_version", "app_version_string", "build", "api"]:
    fail(f"creative query order {list(creative)}")
if xp[2][1]["tpl"] != "rating": fail(f"template request {xp[2]}")
pictures = sorted(u.path for u in sent if "/creatives/" in u.path)
if pictures != ["/creatives/" + n + ".png" for n in ["bg", "bg_landscape", "close", "icon", "play"]]:
    fail(f"pictures {pictures}")
cached = sorted(os.listdir(docs + "/xpcache"))
if cached != ["bg.png", "bg_landscape.png", "close.png", "icon.png", "play.png", "rating"]: fail(f"cache {cached}")
if json.load(open(docs + "/lak_ref.json")) != {"checked": True}: fail("no referrer flag")
log = [r for r in standin_log() if r["path"] == "/kavuro_xp.php"]
if not log or log[0]["deciphered"].get("asku") != ADID + "com.kavuro.mivoria": fail(f"referrer ASKU {log[:1]}")
if any(r["deciphered"].get("aaid") != ADID for r in log if "aaid" in r["query"]): fail("AAID not the id")
evs = ask("events")
loaded = house_events(evs)
if [(e["action"], e.get("success")) for e in loaded] != [("preload", True)]: fail(f"preload events {loaded}")

# --- The show at "new_patient" ----------------------------------------------------------------------
tap("button_start")
for _ in range(40):
    ask("wait 100")
    if find("kavuro_creative"): break
if ask("scene")["scene"] != "scene_reception": fail("no reception")
if not find("kavuro_creative"): fail("no house ad at new_patient")
evs = house_events(ask("events"))
if [e["action"] for e in evs] != ["displayed"]: fail(f"show events {evs}")
# The back key is the ad's, and for its first second it is taken and ignored.
if not ask("key back")["consumed"]: fail("the back key reached the frame under the ad")
if ask("scene")["scene"] != "scene_reception" or not find("kavuro_creative"): fail("the back key closed the ad early")
ask("wait 1000")
shot("portrait_rating")

# --- The action through the parents' question ---------------------------------------------------
tap("touch_action")
ask("wait 600")
q = find("question")
if not q: fail("no parental gate over the house ad")
a, b = [int(t) for t in q[0]["text"].replace("=", "").split("+")]
for digit in str(a + b):
    tap("button_" + digit); ask("wait 100")
tap("continue")
# The gate's second after a right answer, then the page and the close: "clicked", then "closed".
evs = []
for _ in range(30):
    ask("wait 100")
    evs += house_events(ask("events"))
    if any(e["action"] == "closed" for e in evs): break
if [e["action"] for e in evs] != ["clicked", "closed"]: fail(f"close events {evs}")
urls = ask("urls")
if urls != ["https://play.google.com/store/apps/details?id=com.kavuro.petbakery"]: fail(f"urls {urls}")
if find("kavuro_creative") or find("kavuro_backdrop"): fail("the house ad stayed")
shot("closed")

# --- The core walks again 1 s after "closed" ------------------------------------------------------
sent = [urlsplit(u) for u in ask("requests")]
pings = [dict(parse_qsl(u.query))["cn"] for u in sent if "cn=" in u.query]
if pings != ["displayed", "clicked"]: fail(f"pings {pings}")
if any(u.path == "/kavuro_xp.php" and "cn=" not in u.query for u in sent): fail("a load before the core's wait")
log = [r for r in standin_log() if r["query"].get("cn") == "clicked"]
if not log or log[0]["deciphered"].get("asku") != ADID + "com.kavuro.petbakery": fail(f"click ASKU {log}")
ask("wait 800")
if [u for u in ask("requests") if "/kavuro_xp.php" in u]: fail("the core walked again within the second")
ask("wait 300")
again = [u for u in ask("requests") if "/kavuro_xp.php" in u and "cn=" not in u]
if len(again) != 1: fail(f"no new creative request a second after the close: {again}")
# The keys are the frame's again: the back key leaves the reception.
ask("key back down")
ask("wait 1000")
if ask("scene")["scene"] != "menu": fail("the back key does not reach the frame again")

game.stdin.write("quit\n"); game.stdin.flush()
if game.wait(timeout=30) != 0: fail("the game did not quit cleanly")
game = None

# --- Replies that must change nothing outside the cache -------------------------------------------
def load_with(name, *rules):
    """A fresh install's first load under the rules: its house-ad failure text and its files."""
    global game
    post("/_standin/reset", {})
    post("/_standin/script", {"path": "/ads/get_settings_v3.php", "body": json.dumps(settings)})
    for r in rules: post("/_standin/script", r)
    d = out + "/docs_" + name
    game = subprocess.Popen([bin, "--headless", "--target", "play", "--env", "device", "--platform", "Android",
                             "--api", "30", "--seed", "5", "--docs", d, "--server", base],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ask("plugin install plugin.kavuro.nativeutils " + out + "/utils.json")
    ask("wait 15000")
    evs = house_events(ask("events"))
    game.stdin.write("quit\n"); game.stdin.flush()
    game.wait(timeout=30)
    game = None
    files = sorted(os.path.relpath(os.path.join(r, f), d) for r, _, fs in os.walk(d) for f in fs)
    return [(e["action"], e.get("success"), e.get("info")) for e in evs], files

evs, hostile = load_with("hostile", {"path": "/kavuro_xp.php", "query": {"o": "portrait"}, "preset": "hostile"})
if evs != [("preload", False, "Error: template failed")]: fail(f"hostile creative {evs}")
evs, typed = load_with("typed", {"path": "/creatives/icon.png", "content_type": "image/png; charset=binary"})
if evs != [("preload", False, "asset content_type error: image/png; charset=binary")]: fail(f"typed picture {evs}")
if "xpcache/icon.png" in typed or "xpcache/rating" not in typed: fail(f"files of the typed run {typed}")
# The failures of each stage, as the stand-in plays them.
creative_q, tpl_q = {"o": "portrait"}, {"tpl": "rating"}
for name, rule, info in [
        ("status", {"path": "/kavuro_xp.php", "query": creative_q, "status": 500}, "creative status: 500"),
        ("invalid", {"path": "/kavuro_xp.php", "query": creative_q, "preset": "invalid"}, "Creative request failed"),
        ("tpl_status", {"path": "/kavuro_xp.php", "query": tpl_q, "status": 404}, "template status: 404"),
        ("tpl_refused", {"path": "/kavuro_xp.php", "query": tpl_q, "body": '{"success": false, "info": "gone"}'},
         "Error: layout template failed"),
        ("asset_status", {"path": "/creatives/icon.png", "status": 404}, "asset status: 404"),
        ("asset_dropped", {"path": "/creatives/icon.png", "drop": True}, None)]:
    evs, files = load_with(name, rule)
    if len(evs) != 1 or evs[0][:2] != ("preload", False) or not evs[0][2]: fail(f"{name}: {evs}")
    if info is not None and evs[0][2] != info: fail(f"{name}: {evs}")
    if "xpcache/icon.png" in files: fail(f"{name}: a picture kept {files}")
# The hostile run wrote nothing into the cache and, outside it, the same files as an ordinary run.
outside = lambda files: [f for f in files if not f.startswith("xpcache/")]
if outside(hostile) != outside(typed) or len(hostile) != len(outside(hostile)): fail(f"files of the hostile run {hostile}")
srv.terminate()
srv.wait(timeout=30)
print("ok")
PY
