#!/usr/bin/env bash
# Banners, the panel walk, the ad loading screen and the ad audio end to end with the real ad
# core against the stand-in of the maker's servers, the networks scripted. On "play" as it ships
# the stand-in's banner hook is dropped (banners are disabled on every store) and no frame shows.
# With --set banners_disabled=false the frame stands at the bottom edge once the privacy notice
# (which holds the banner hidden) is closed, the network's banner loads there, goes away under a
# full-screen ad and comes back a second after its close; a panel hook whose network offers no
# panel member stops the panel walk at its first hook. On "itunes" with a safe-area inset the
# black loading screen stands in front of the interstitial for at most 2 s, the game's audio is
# paused and muted while the ad plays and comes back 1000 ms after its close; without the inset
# no loading screen shows. With SHOTS_DIR the frame and the loading screen are kept there.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "${SHOTS_DIR:-$out}" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
bin, out, shots, standin = sys.argv[1:5]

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

# An AdMob that fills interstitials and banners and offers no panel member.
admob = {"offers": ["init", "load_interstitial", "show_interstitial", "load_banner", "hide_banner", "destroy_banner"],
         "load_interstitial": [{"action": "preload", "success": True, "delay": 500}],
         "show_interstitial": [{"action": "displayed", "inside": True}, {"action": "closed", "delay": 3000}],
         "load_banner": [{"action": "show", "success": True, "delay": 300}]}
with open(out + "/admob.json", "w") as f: json.dump(admob, f)

def run(target, *extra, docs="docs"):
    global game
    platform = "iPhone OS" if target == "itunes" else "Android"
    game = subprocess.Popen([bin, "--headless", "--target", target, "--env", "device", "--platform", platform,
                             "--seed", "4", "--screen", "360x640", "--docs", f"{out}/{docs}", "--server", base,
                             *extra], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    if ask(f"adapter install admob {out}/admob.json") != {"ok": True}: fail("adapter install")

def ask(cmd):
    game.stdin.write(cmd + "\n"); game.stdin.flush()
    line = game.stdout.readline()
    if not line: fail("the game ended at: " + cmd)
    return json.loads(line)

def quit():
    global game
    ask("quit"); game.wait(); game = None

def found(name): return ask("find " + name)

def tap(name):
    f = found(name)
    if not f: fail("nothing named " + name)
    b = f[0]["bounds"]
    ask(f"tap {(b[0] + b[2]) / 2} {(b[1] + b[3]) / 2}")

def loads(member):
    return [c for c in ask("adapter calls admob") if c["member"] == member]

# --- "play" as it ships: the banner hook is dropped, nothing shows --------------------------------
run("play")
ask("wait 3000")
tap("close")  # the privacy notice
ask("wait 1000")
st = ask("ads")
if "banner" in st["road_map"] or found("banner_bg") or loads("load_banner"): fail(f"a banner on play: {st['road_map']}")
quit()

# --- Banners allowed: the frame at the bottom, the banner loaded, hidden under an ad --------------
settings = json.load(open(os.path.join(os.path.dirname(standin), "fixtures", "settings_v3.json")))
settings["s"]["play"].append({"p": "admob", "pid": "ca-app-pub-0000000000000000~0000000001",
                              "sid": "ca-app-pub-0000000000000000/0000000004", "tid": "", "ty": "panel", "pr": 4})
post("/_standin/script", {"path": "/ads/get_settings_v3.php", "body": json.dumps(settings)})
run("play", "--set", "banners_disabled=false", docs="docs2")
ask("wait 3000")
st = ask("ads")
if st["road_map"].get("banner") != ["admob"] or st["road_map"].get("panel") != ["admob"]:
    fail(f"road maps {st['road_map']}")
if found("banner_bg") or loads("load_banner"): fail("a banner while the privacy notice holds it hidden")
tap("close")
ask("wait 1000")
f = found("banner_bg")
if not f or not f[0]["visible"]: fail(f"no frame after the notice closed: {f}")
b = f[0]["bounds"]
if abs(b[3] - (480 + 44.444444)) > 0.01 or abs((b[3] - b[1]) - 60) > 0.01 or abs((b[0] + b[2]) / 2 - 160) > 0.01:
    fail(f"the frame is not at the bottom edge: {b}")
calls = loads("load_banner")
if len(calls) != 1 or calls[0]["arg"].get("yAlign") != "bottom": fail(f"banner loads {calls}")
ask(f"screenshot {shots}/banner_frame.png")
ask("wait 8000")  # the interstitial walk loads at 9 s
tap("button_start")
ask("wait 2500")
if not any(e.get("name") == "interstitial_event" and e.get("action") == "displayed" for e in ask("events")):
    fail("no interstitial at the first patient")
if found("banner_bg")[0]["visible"]: fail("the frame stays over a full-screen ad")
if not [c for c in ask("adapter calls admob") if c["member"] == "hide_banner"]: fail("the banner was not hidden")
ask("wait 4500")  # closed 3 s after its display, the banner walk 1 s later
if not found("banner_bg")[0]["visible"] or len(loads("load_banner")) != 2: fail("the banner did not come back")
# The panel walk (its first preload 6 s after the settings): the network offers no load_panel, so
# the walk stops at its first hook.
panel = ask("ads")["scheduling"]["walks"].get("panel", {})
if panel.get("counter") != 1 or loads("load_panel"): fail(f"panel walk {panel}")
quit()

# --- "itunes": the loading screen with a safe-area inset, the audio timeline ---------------------
def first_ad(*extra):
    run("itunes", *extra, docs="docs_ios" + str(len(extra)))
    ask("wait 12000")
    ask("sounds")
    tap("button_start")
    curtain, t = [], 0
    while t < 4000:  # 50 ms steps until the ad covers the game
        ask("wait 50"); t += 50
        curtain = found("ad_loading_screen")
        evs = ask("events")
        if any(e.get("name") == "interstitial_event" and e.get("action") == "displayed" for e in evs): break
    else:
        fail("no interstitial on itunes")
    return curtain, t

curtain, t = first_ad("--safe-area", "44,34,0,0")
if not curtain: fail("no loading screen in front of the ad")
b = curtain[0]["bounds"]
if abs((b[2] - b[0]) - 320) > 0.01 or abs((b[3] - b[1]) - 568.888889) > 0.01: fail(f"curtain size {b}")
ask(f"screenshot {shots}/ad_loading_screen.png")
snd = ask("sounds")["sounds"]
if not ({"event": "pause", "channel": 3, "file": "sfx/bg_music.caf"} in snd and
        {"event": "master_volume", "volume": 0.0001} in snd): fail(f"no mute at the display: {snd}")
ask("wait 2000")
if found("ad_loading_screen"): fail("the loading screen outlived 2 s")
ask("wait 900")  # the ad closes 3 s after its display
snd = [s for s in ask("sounds")["sounds"] if s["event"] in ("resume", "master_volume")]
if snd: fail(f"unmuted before the close: {snd}")
ask("wait 1050")
snd = [s for s in ask("sounds")["sounds"] if s["event"] in ("resume", "master_volume")]
if {"event": "master_volume", "volume": 1} not in snd or not [s for s in snd if s["event"] == "resume"]:
    fail(f"no unmute 1000 ms after the close: {snd}")
if ask("sounds")["music"]["state"] != "playing": fail("the music did not come back")
quit()

curtain, t = first_ad()
if curtain or found("ad_loading_screen"): fail("a loading screen without a safe-area inset")
quit()

srv.kill()
print("ad_banners: no banner as shipped; with banners on the frame at the bottom, hidden under an ad and back;"
      " the panel walk stops at its hook; the loading screen and the muted ad on itunes")
PY
