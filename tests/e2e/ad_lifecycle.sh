#!/usr/bin/env bash
# The ad library's lifecycle through the driver, against the stand-in of the maker's servers:
# a first start without cache (the settings request, the cache and data files, the adapters
# started one second apart, the first preload timer), a cached reply younger and older than its
# uh hours, replies that bring no document and a dropped one (the built-in default applied),
# suspends of 3600 and 3601 s, exit cancelling the timers, the "ads disabled" exits of the
# targets without ads and without a provider mode, and the simulator with simulated ads.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
from urllib.parse import urlsplit, parse_qsl
bin, out, standin = sys.argv[1:4]

srv = subprocess.Popen([sys.executable, standin, "--port", "0"], stdout=subprocess.PIPE, text=True)
base = srv.stdout.readline().split()[-1]  # "standin: http://127.0.0.1:PORT"
game = None
WALL = 1798761600  # the headless wall clock at start
DEVICE = ["--target", "play", "--env", "device", "--platform", "Android", "--api", "30"]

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

with open(out + "/net.json", "w") as f:
    json.dump({"offers": ["init", "onSystemEvent"]}, f)

class Game:
    def __init__(self, docs, *args, adapters=True):
        self.p = subprocess.Popen([bin, "--headless", "--seed", "5", "--docs", docs, "--server", base, *args],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if adapters:
            for a in ("kavuro", "admob"):
                if self.ask(f"adapter install {a} {out}/net.json") != {"ok": True}: fail("adapter install " + a)
    def ask(self, cmd):
        self.p.stdin.write(cmd + "\n"); self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line: fail("the game ended at: " + cmd)
        return json.loads(line)
    def ad_requests(self):
        return [u for u in self.ask("requests") if "/ads/get_settings_v3.php" in u]
    def ad_events(self):
        return [{k: v for k, v in e.items() if k != "name"} for e in self.ask("events") if e.get("name") == "lib_ads_v2_event"]
    def inits(self, a):
        return [c for c in self.ask(f"adapter calls {a}") if c["member"] == "init"]
    def quit(self):
        self.ask("quit"); self.p.wait()

PRE, DONE = {"phase": "pre_init"}, {"phase": "init", "result": "initialized"}
def disabled(info): return {"phase": "init", "result": "ads_disabled", "info": info}

# --- 1. First start without cache ------------------------------------------------------------------
script()
docs = out + "/docs"
game = g = Game(docs, *DEVICE)
g.ask("wait 1249")   # the core loads at 250 ms and starts itself 1000 ms later
if g.ad_events() or g.ad_requests(): fail("the core started before its second")
g.ask("wait 1")
if g.ad_events() != [PRE]: fail("no pre_init at 1250 ms")
sent = g.ad_requests()
if len(sent) != 1: fail(f"settings requests {sent}")
u = urlsplit(sent[0])
q = parse_qsl(u.query, keep_blank_values=True)
if u.path != "/ads/get_settings_v3.php" or [k for k, _ in q] != ["app", "store", "version", "app_version", "app_version_string", "build", "api", "as"] \
        or dict(q)["version"] != "22" or dict(q)["app"] != "mivoria" or dict(q)["store"] != "play" or dict(q)["api"] != "30" or dict(q)["as"] != "0":
    fail(f"settings query {sent[0]}")
g.ask("wait 17")
if g.ad_events() != [DONE]: fail("the stand-in's document was not applied")
cached = json.load(open(docs + "/lib_ads_settings.json"))
if cached["s"]["play"][0]["p"] != "admob" or not isinstance(cached["s"]["play"][0]["pr"], (int, float)): fail(f"cache {cached}")
stamp = json.load(open(docs + "/lib_ads_data.json"))["last_update"]
if stamp != WALL + 1: fail(f"last_update {stamp}")
st = g.ask("ads")
if st["road_map"] != {"interstitial": ["admob", "kavuro"]} or st["servable"] != []: fail(f"after applying: {st}")
if st["preload_after_time"]["interstitial"] != 8: fail(f"7 s plus one adapter's second: {st}")
left = st["preload_timers"]["interstitial"]
if len(g.inits("admob")) != 1 or g.inits("kavuro"): fail("admob starts at once, the house ads a second later")
start_left = st["adapter_starts"]["kavuro"]
g.ask(f"wait {start_left - 1}")
if g.inits("kavuro"): fail("the house ads started early")
g.ask("wait 1")
if len(g.inits("kavuro")) != 1: fail("the house ads did not start one second after admob")
g.ask(f"wait {left - start_left - 1}")
if g.ask("ads")["servable"] != []: fail("servable before its preload timer")
g.ask("wait 1")
st = g.ask("ads")
if st["servable"] != ["interstitial"] or st["preload_timers"] != {"interstitial": "fired"}: fail(f"preload timer {st}")

# --- 2. Suspends of 3600 and 3601 s ---------------------------------------------------------------
g.ask("system suspend"); g.ask("clock 3600"); g.ask("system resume")
if g.ad_events() or g.ask("ads")["servable"] != ["interstitial"]: fail("3600 s away changed something")
g.ask("system suspend"); g.ask("clock 3601"); g.ask("system resume")
if g.ad_events() != [PRE, DONE]: fail("3601 s away did not initialise again")
if g.ad_requests(): fail("the cache is younger than uh: no request on re-init")
st = g.ask("ads")
if st["servable"] != [] or st["preload_timers"] != {"interstitial": 9000} or st["adapter_starts"] != {"admob": 0, "kavuro": 1000}:
    fail(f"re-initialised: {st}")

# --- 3. Exit cancels the timers ----------------------------------------------------------------------
g.ask("system exit")
st = g.ask("ads")
if st["preload_timers"] or st["adapter_starts"]: fail(f"exit left timers {st}")
g.ask("wait 20000")
if g.ask("ads")["servable"] != [] or len(g.inits("admob")) != 1: fail("something ran after exit")
g.quit()

# --- 4. The cache's age against uh (6 hours) ------------------------------------------------------
for age, asks in ((21599, False), (21600, True)):
    with open(docs + "/lib_ads_data.json", "w") as f:
        json.dump({"last_update": WALL + 1 - age}, f)   # read at 1250 ms, one second into the run
    game = g = Game(docs, *DEVICE)
    g.ask("wait 1250")
    sent = g.ad_requests()
    if bool(sent) != asks: fail(f"age {age}: requests {sent}")
    if not asks:
        if g.ad_events() != [PRE, DONE]: fail(f"age {age}: the cache is applied at once")
    elif "version=3&" not in sent[0]: fail(f"the cached document's version: {sent}")
    g.quit()

# --- 5. Replies without a document, and none at all: the built-in default ------------------------
for rule, stamped in (({"preset": "invalid"}, True), ({"status": 500}, True), ({"body": "{}"}, True),
                      ({"drop": True}, False)):
    d = out + "/docs_" + "_".join(str(v) for v in rule.values())
    script(dict(rule, path="/ads/get_settings_v3.php"))
    game = g = Game(d, *DEVICE)
    g.ask("wait 1300")
    if g.ad_events() != [PRE, DONE]: fail(f"{rule}: the default was not applied")
    if g.ask("ads")["road_map"] != {"interstitial": ["kavuro", "admob"]}: fail(f"{rule}: not the default's road map")
    if os.path.exists(d + "/lib_ads_settings.json"): fail(f"{rule}: cached")
    has = os.path.exists(d + "/lib_ads_data.json")
    if has != stamped: fail(f"{rule}: last_update stamped {has}")
    g.quit()
script()

# --- 6. Targets without ads, and a store build without a provider mode ---------------------------
for args, info in ((["--target", "calvina"], "ads_disabled"), (["--target", "amazon", "--env", "device"], "ads_disabled"),
                   (["--target", "windows", "--env", "device"], "ads_disabled"),
                   (DEVICE + ["--set", "ads_provider_mode=null"], "no_provider_mode"),
                   (["--target", "play"], "is_simulator"),
                   (["--target", "play", "--set", "debug=true", "--set", "force_simulated_ads=false"], "is_simulator")):
    d = out + "/docs_off"
    game = g = Game(d, *args, adapters=False)
    g.ask("wait 1250")
    if g.ad_events() != [disabled(info)]: fail(f"{args}: events")
    warned = "WARNING: LIB_ADS NOT AVAILABLE ON SIMULATOR! EXITING ..." in g.ask("log")
    if warned != (info == "is_simulator"): fail(f"{args}: the simulator's warning {warned}")
    g.ask("wait 60000")
    if g.ad_requests() or g.ad_events() or g.ask("ads")["preload_timers"]: fail(f"{args}: ad activity after the exit")
    g.quit()

# --- 7. The simulator with simulated ads (a debug run asks at every start) -----------------------
for sets in (["--set", "debug=true", "--set", "force_simulated_ads=true"], ["--set", "debug=true"]):
    d = out + "/docs_sim"
    game = g = Game(d, "--target", "play", *sets)
    g.ask("wait 1250")
    g.ask("wait 1250")
    if g.ad_events() != [PRE, DONE]: fail(f"{sets}: simulated ads did not start the core")
    if len(g.ad_requests()) != 1: fail(f"{sets}: one settings request")
    g.quit()
srv.kill()
print("ok")
PY
