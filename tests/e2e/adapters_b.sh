#!/usr/bin/env bash
# SuperAwesome, Unity Ads, Vungle and InMobi end to end on "play" and "itunes": the real ad core
# on a device run against the stand-in of the maker's servers, whose ad settings name the four
# networks (SuperAwesome as "superawesome2", as the documents name it; a plain "superawesome" hook
# beside it is dropped by the parse), with their plug-ins simulated. Each adapter initialises its
# plug-in (SuperAwesome with the network's own parental gate on, InMobi with the account id of the
# build settings, Vungle with the placements of every Vungle hook in document order); the
# interstitial walk starts at SuperAwesome, and Unity Ads' "interstitial"-typed hook is never loaded.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
bin, out, standin = sys.argv[1:4]

def hook(p, pid, sid, ty, pr):
    return {"p": p, "pid": pid, "sid": sid, "tid": "", "ty": ty, "pr": pr, "cap": 0, "v": "3", "t": "60", "s": 1,
            "f": 0, "par": "", "mid": 0, "fpe": 0, "we": ""}

hooks = [hook("superawesome", "11111", "", "interstitial", 1),
         hook("superawesome2", "30001", "", "interstitial", 2),
         hook("unityads", "1234567", "image", "interstitial", 3),
         hook("unityads", "1234567", "video", "interstitial_video", 4),
         hook("vungle", "vungle-app", "INTER-1", "interstitial", 5),
         hook("vungle", "vungle-app", "REWARD-1", "rewarded_video", 1),
         hook("inmobi", "1500000001", "", "interstitial", 6)]

def run(target):
    srv = subprocess.Popen([sys.executable, standin, "--port", "0"], stdout=subprocess.PIPE, text=True)
    base = srv.stdout.readline().split()[-1]
    game = None

    def fail(msg):
        print(f"FAIL ({target}):", msg)
        if game: game.kill()
        srv.kill()
        sys.exit(1)

    settings = {"c": "-- Stand-in --", "cc": "00", "eu": "0", "a": "mivoria", "u": "1", "uh": "6",
                "h": "new_patient", "tba": "60", "s": {target: hooks}}
    urllib.request.urlopen(urllib.request.Request(base + "/_standin/script", method="POST", data=json.dumps(
        {"path": "/ads/get_settings_v3.php", "body": json.dumps(settings)}).encode())).read()
    platform = "iPhone OS" if target == "itunes" else "Android"
    game = subprocess.Popen([bin, "--headless", "--target", target, "--env", "device", "--platform", platform,
                             "--api", "30", "--seed", "5", "--screen", "360x640", "--docs", out + "/docs-" + target,
                             "--server", base], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(cmd):
        if os.environ.get("TRACE"): print(">", cmd, file=sys.stderr, flush=True)
        game.stdin.write(cmd + "\n"); game.stdin.flush()
        line = game.stdout.readline()
        if not line: fail("the game ended at: " + cmd)
        return json.loads(line)

    def calls(plugin):
        return [(c["function"], c["args"]) for c in ask("plugin calls " + plugin)]

    names = {n: "plugin.kavuro.lib_ads." + n for n in ("superawesome", "unityads", "vungle", "inmobi")}
    for n, name in names.items():
        path = f"{out}/{target}-{n}.json"
        with open(path, "w") as f: json.dump({"offers_all": True}, f)
        if ask(f"plugin install {name} {path}") != {"ok": True}: fail("plugin install " + name)

    ask("wait 30000")
    sa, ua, vg, im = (calls(names[n]) for n in ("superawesome", "unityads", "vungle", "inmobi"))
    fns = lambda cs: [f for f, _ in cs]
    if fns(sa)[:4] != ["SetDebugMode", "init", "set_test_mode", "set_parental_gate_mode"]: fail(f"SuperAwesome {sa}")
    if ("set_parental_gate_mode", [True]) not in sa: fail(f"SuperAwesome's gate {sa}")
    road = ask("ads")["road_map"]["interstitial"]
    if road != ["superawesome", "unityads", "unityads", "vungle", "inmobi"]: fail(f"the interstitial walk {road}")
    if any(args[:1] == ["11111"] for _, args in sa): fail(f"a plain superawesome hook was served {sa}")
    inits = [a for f, a in im if f == "init"]
    if len(inits) != 1 or len(inits[0][0]) != 32 or inits[0][1:] != [False, 0, True]: fail(f"InMobi init {im}")
    inits = [a for f, a in vg if f == "init"]
    if len(inits) != 1 or inits[0][:2] != ["vungle-app", ["INTER-1", "REWARD-1"]]: fail(f"Vungle init {vg}")
    if "init" not in fns(ua): fail(f"Unity Ads init {ua}")
    if any(args[:1] == ["image"] for _, args in ua): fail(f"Unity Ads' interstitial hook was loaded {ua}")
    ask("quit")
    game.wait()
    srv.kill()

for target in ("play", "itunes"):
    run(target)
print("adapters_b: the four networks start on play and itunes; superawesome2 kept, Unity's image hook unloaded")
PY
