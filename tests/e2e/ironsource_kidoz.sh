#!/usr/bin/env bash
# ironSource and Kidoz end to end on "play": the real ad core on an Android device, against the
# stand-in of the maker's servers whose ad settings hold an ironSource interstitial (allowed as
# the first ad of the run, s 1), a Kidoz interstitial after it and a Kidoz panel (the built-in
# settings name neither network), and the two networks' plug-ins simulated. The core starts
# ironSource, then Kidoz a second later; each initialises its plug-in with its ids. The walk loads
# ironSource, the first patient shows it (by its instance id, after asking the plug-in whether it
# holds one); once it closes the capped ironSource hook is passed over and Kidoz loads, and the
# next patient a minute later shows Kidoz. A panel view the Kidoz plug-in reports on its own
# reaches the core as a panel event.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
bin, out, standin = sys.argv[1:4]

srv = subprocess.Popen([sys.executable, standin, "--port", "0"], stdout=subprocess.PIPE, text=True)
base = srv.stdout.readline().split()[-1]  # "standin: http://127.0.0.1:PORT"
game = None

def fail(msg):
    print("FAIL:", msg)
    if game: game.kill()
    srv.kill()
    sys.exit(1)

def post(path, rule):
    urllib.request.urlopen(urllib.request.Request(base + path, data=json.dumps(rule).encode(), method="POST")).read()

def hook(p, pid, sid, ty, pr, s):
    return {"p": p, "pid": pid, "sid": sid, "tid": "", "ty": ty, "pr": pr, "cap": 1, "v": "3", "t": "60", "s": s,
            "f": 0, "par": "", "mid": 0, "fpe": 0, "we": ""}

settings = {"c": "-- Stand-in --", "cc": "00", "eu": "0", "a": "mivoria", "u": "1", "uh": "6", "h": "new_patient",
            "tba": "60", "s": {"play": [
                hook("ironsource", "1a2b3c4d5", "0", "interstitial", 1, 1),
                hook("kidoz", "51234", "kidoz-token-0123", "interstitial", 2, 0),
                hook("kidoz", "51234", "kidoz-token-0123", "panel", 1, 0)]}}
post("/_standin/script", {"path": "/ads/get_settings_v3.php", "body": json.dumps(settings)})

def answers(name, provider, *phases):
    """A plug-in function answering with its network's events (type, status, ms after the call)."""
    return {"events": [{"name": name, "provider": provider, "type": t, "status": s, "after_ms": ms}
                       for t, s, ms in phases]}

plugins = {
    "plugin.kavuro.lib_ads.ironsource": {"offers_all": True, "functions": {
        "load_interstitial": answers("IronsourceEvent", "ironsource", ("interstitial", "loaded", 500)),
        "is_interstitial_loaded": {"result": True},
        "show_interstitial": answers("IronsourceEvent", "ironsource", ("interstitial", "opened", 100),
                                     ("interstitial", "closed", 3000))}},
    "plugin.kavuro.lib_ads.kidoz": {"offers_all": True, "functions": {
        # The plug-in reports its panel view unasked, some time after its start.
        "init": answers("KidozEvent", "kidoz", ("panelView", "loaded", 2000)),
        "load_interstitial": answers("KidozEvent", "kidoz", ("interstitial", "loaded", 500)),
        "show_interstitial": answers("KidozEvent", "kidoz", ("interstitial", "displayed", 100),
                                     ("interstitial", "closed", 3000))}},
}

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

def tap(name):
    f = ask("find " + name)
    if not f: fail("nothing named " + name)
    b = f[0]["bounds"]
    ask(f"tap {(b[0] + b[2]) / 2} {(b[1] + b[3]) / 2}")

def calls(plugin):
    return [(c["function"], c["args"]) for c in ask("plugin calls " + plugin)]

def functions(plugin):
    return [f for f, _ in calls(plugin) if f != "SetDebugMode"]

def ad_events():
    """The ad events since the last call as "provider:name:action[:success]", and the core's close."""
    out = []
    for e in ask("events"):
        if e.get("name") == "interstitialClose":
            out.append("core-close")
        elif e.get("name") in ("interstitial_event", "panel_event", "video_event", "banner_event"):
            out.append(":".join([e["provider"], e["name"], e["action"]] +
                                ([str(e["success"]).lower()] if "success" in e else [])))
    return out

def to_reception():
    tap("button_start")
    ask("wait 2500")
    if ask("scene")["scene"] != "scene_reception": fail("no reception after Start")

def to_title():
    tap("button_home")
    ask("wait 1500")
    if ask("scene")["scene"] != "menu": fail("no title after home")

for name, script in plugins.items():
    path = f"{out}/{name}.json"
    with open(path, "w") as f: json.dump(script, f)
    if ask(f"plugin install {name} {path}") != {"ok": True}: fail("plugin install " + name)

IS, KZ = "plugin.kavuro.lib_ads.ironsource", "plugin.kavuro.lib_ads.kidoz"

# --- The start: both adapters initialise their plug-ins, ironSource loads -------------------------
ask("wait 1500")
if functions(IS) != ["init"]: fail(f"ironSource at 1.5 s: {calls(IS)}")
if functions(KZ): fail(f"Kidoz before its second: {calls(KZ)}")
# ironSource's app key, the GDPR flags, no mediation, the constant true and the demand-only mode.
if calls(IS)[1] != ("init", ["1a2b3c4d5", False, False, False, True, True]): fail(f"ironSource init {calls(IS)}")
if ("SetDebugMode", [False, False]) not in calls(IS): fail(f"ironSource debug mode {calls(IS)}")
ask("wait 1000")
if calls(KZ)[-1] != ("init", ["51234", "kidoz-token-0123"]): fail(f"Kidoz init {calls(KZ)}")
ask("wait 10000")
if functions(IS) != ["init", "load_interstitial"] or calls(IS)[-1][1] != ["0"]: fail(f"ironSource load {calls(IS)}")
if functions(KZ) != ["init"]: fail(f"Kidoz loaded before its turn: {calls(KZ)}")
evs = ad_events()
if evs != ["kidoz:panel_event:preload:true", "ironsource:interstitial_event:preload:true"]: fail(f"answers {evs}")
st = ask("ads")
if st["road_map"].get("panel") != ["kidoz"]: fail(f"no panel unit for Kidoz: {st['road_map']}")

# --- The first patient: ironSource, asked by its instance id ---------------------------------------
to_reception()
if functions(IS)[-2:] != ["is_interstitial_loaded", "show_interstitial"] or calls(IS)[-1][1] != ["0"]:
    fail(f"ironSource show {calls(IS)}")
ask("wait 5000")
# A second after the close the capped ironSource hook is passed over and Kidoz loads.
evs = ad_events()
if evs != ["ironsource:interstitial_event:displayed", "ironsource:interstitial_event:closed", "core-close",
           "kidoz:interstitial_event:preload:true"]:
    fail(f"ironSource display and close, then the Kidoz load {evs}")
if functions(KZ) != ["init", "load_interstitial"] or calls(KZ)[-1][1] != []: fail(f"Kidoz load {calls(KZ)}")

# --- A minute later the next patient: Kidoz, shown without a readiness question --------------------
ask("wait 60000")
to_title()
to_reception()
if functions(KZ)[-1] != "show_interstitial": fail(f"Kidoz show {calls(KZ)}")
ask("wait 3500")
evs = ad_events()
if evs != ["kidoz:interstitial_event:displayed", "kidoz:interstitial_event:closed", "core-close"]:
    fail(f"Kidoz display and close {evs}")
if functions(IS).count("show_interstitial") != 1: fail(f"ironSource shown again {calls(IS)}")
ask("quit")
game.wait()
srv.kill()
print("ironsource_kidoz: ironSource shown at the first patient, Kidoz at the next; the panel event reached the core")
PY
