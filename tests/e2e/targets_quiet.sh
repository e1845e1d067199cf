#!/usr/bin/env bash
# The targets without ads, each a device run from a fresh install against the stand-in of the
# maker's servers, with the simulated plug-ins of AdMob and of the Android reminders installed
# (so that a call the target must not make would show):
#  - "amazon" (Android): the privacy banner, the remote configuration, the reminders through the
#    notification plug-in at the first patient, and from the ad library one "ads_disabled" event;
#  - "windows": the same, with no reminders at all (no back-end there);
#  - "calvina", the premium build: not one request, no banner, no reminders.
# On all three: no ad settings, house-ad, house-banner or cross-promotion request, no more-games
# button, no adapter started; nothing changes over two minutes at the reception, nor after a
# resume from more than an hour away (when a core with ads would start again). Each run's
# requests are read from the game (`requests`) and from the stand-in's own log.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "${SHOTS:-$out}" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
from urllib.parse import urlsplit
bin, out, shots, standin = sys.argv[1:5]

srv = subprocess.Popen([sys.executable, standin, "--port", "0"], stdout=subprocess.PIPE, text=True)
base = srv.stdout.readline().split()[-1]  # "standin: http://127.0.0.1:PORT"
game = None
target = None

def fail(msg):
    print(f"FAIL ({target}):", msg)
    if game: game.p.kill()
    srv.kill()
    sys.exit(1)

def standin_log():
    with urllib.request.urlopen(base + "/_standin/requests") as r:
        return json.loads(r.read())

class Game:
    def __init__(self, docs, *args):
        self.p = subprocess.Popen([bin, "--headless", "--seed", "7", "--screen", "360x640", "--docs", docs,
                                   "--server", base, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.sent = []
    def ask(self, cmd):
        if os.environ.get("TRACE"): print(">", cmd, file=sys.stderr, flush=True)
        self.p.stdin.write(cmd + "\n"); self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line: fail("the game ended at: " + cmd)
        return json.loads(line)
    def find(self, name, under=""):
        return [f for f in self.ask("find " + name) if under in f["path"]]
    def tap(self, name, under=""):
        f = self.find(name, under)
        if not f: fail("nothing named " + name)
        b = f[0]["bounds"]
        self.ask(f"tap {(b[0] + b[2]) / 2} {(b[1] + b[3]) / 2}")
    def paths(self):
        """The paths of the requests since the last look (all of them kept in `sent`)."""
        new = [urlsplit(u).path for u in self.ask("requests")]
        self.sent += new
        return new
    def calls(self, plugin, fn=None):
        return [c for c in self.ask("plugin calls " + plugin) if fn is None or c["function"] == fn]
    def quit(self):
        self.ask("quit")
        if self.p.wait(timeout=30) != 0: fail("the game did not quit cleanly")

ADMOB, NOTIF = "plugin.kavuro.lib_ads.admob", "plugin.kavuro.notifications_v2"
SERVICES = ["/c/kavuro_rc.php", "/get_gdpr_config.php"]
for target, platform, services, reminders in (("amazon", "Android", True, True),
                                                 ("windows", "WinPhone", True, False),
                                                 ("calvina", "Android", False, False)):
    before = len(standin_log())
    args = ["--env", "device", "--platform", platform] + (["--api", "30"] if platform == "Android" else [])
    if target != "calvina": args = ["--target", target] + args  # the default target
    game = g = Game(f"{out}/docs_{target}", *args)
    for p in (ADMOB, NOTIF):
        if not g.ask("plugin install " + p).get("ok"): fail("plugin install " + p)

    # --- The start: the banner, the remote configuration, the ad library's one event -----------------
    g.ask("wait 1500")
    if g.ask("scene")["scene"] != "menu": fail("no title")
    if bool(g.find("gdpr_notice")) != services: fail(f"privacy banner: {g.find('gdpr_notice')}")
    if bool(g.find("privacy", "menu")) != services: fail("privacy button")
    if g.find("crosspromo", "interface"): fail("a more-games button")
    sent = g.paths()
    if services:
        if sorted(set(sent)) != SERVICES or sent.count("/c/kavuro_rc.php") != 1: fail(f"start requests {sent}")
        g.ask(f"screenshot {shots}/targets_{target}_title.png")
    elif sent:
        fail(f"requests on calvina: {sent}")
    evs = g.ask("events")
    rc = [e for e in evs if e.get("name") == "remote_config_event"]
    if len(rc) != (1 if services else 0): fail(f"remote configuration events {rc}")
    core = [e for e in evs if e.get("name") == "lib_ads_v2_event"]
    if core != [{"name": "lib_ads_v2_event", "phase": "init", "result": "ads_disabled", "info": "ads_disabled"}]:
        fail(f"the ad library's events: {core}")
    if services:
        g.tap("close", "gdpr_notice"); g.ask("wait 600")
        if g.find("gdpr_notice"): fail("the banner did not close")

    # --- The reception: the reminders, once -------------------------------------------------------
    g.tap("button_start")
    g.ask("wait 2500")
    if g.ask("scene")["scene"] != "scene_reception": fail("no reception")
    sched = g.calls(NOTIF, "schedule_notification")
    slots = [3600, 21600, 43200, 86400, 172800, 259200, 345600, 432000, 518400, 604800]
    if [c["args"][0]["delay"] for c in sched] != (slots if reminders else []): fail(f"reminders: {sched}")
    if g.ask("notifications")["scheduled"]: fail("reminders through the iOS facility")
    if target != "amazon" and g.calls(NOTIF): fail(f"the notification plug-in was used: {g.calls(NOTIF)}")
    g.tap("button_home"); g.ask("wait 1500")
    g.tap("button_start"); g.ask("wait 2500")
    if len(g.calls(NOTIF, "schedule_notification")) != len(sched): fail("a second patient scheduled again")

    # --- Two minutes later, and back from more than an hour away: still nothing of ads ------------
    g.ask("wait 120000")
    g.ask("system suspend"); g.ask("clock 4000"); g.ask("system resume")
    g.ask("wait 15000")
    later = g.paths()
    if [p for p in later if p not in SERVICES] or (not services and later): fail(f"requests later: {later}")
    if [e for e in g.ask("events") if e.get("name") == "lib_ads_v2_event"]: fail("the ad library spoke again")
    if g.calls(ADMOB): fail(f"AdMob's plug-in was called: {g.calls(ADMOB)}")
    state = g.ask("ads")
    if state["initialized"] or state["providers_ready"] or state["servable"] is not None: fail(f"the ad core: {state}")
    g.quit()
    game = None

    # --- The stand-in saw the same, and nothing of ads or cross-promotion -----------------------------
    got = [r["path"] for r in standin_log()[before:]]
    if got != g.sent: fail(f"the stand-in saw {got}, the game sent {g.sent}")
    if services and (sorted(set(got)) != SERVICES): fail(f"the stand-in saw {got}")
    # Each request names the target as its store.
    stores = {(r["path"], r["query"].get("s") or r["query"].get("store")) for r in standin_log()[before:]}
    if services and stores != {(p, target) for p in SERVICES}: fail(f"the stores named: {stores}")
    if not services and got: fail(f"the stand-in saw requests on calvina: {got}")
    for name in ("lib_ads_settings.json", "lib_ads_data.json", "xpcache", "crosspromo_v3.json", "crosspromo_icons"):
        if os.path.exists(f"{out}/docs_{target}/{name}"): fail(f"{name} was written")
    print(f"{target}: {len(got)} requests ({', '.join(sorted(set(got))) or 'none'}), "
          f"{len(sched)} reminders, one ads_disabled")
srv.terminate()
srv.wait(timeout=30)
print("targets without ads: ok")
PY
