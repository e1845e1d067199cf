#!/usr/bin/env bash
# SuperAwesome, Unity Ads, Vungle and InMobi end to end on "play" and "itunes": the real ad core
# on a device run against the stand-in of the maker's servers, whose ad settings name the four
# networks (SuperAwesome as "superawesome2", as the documents name it; a plain "superawesome" hook
# beside it is dropped by the parse), with their plug-ins simulated. Each adapter initialises its
# plug-in (SuperAwesome with the network's own parental gate on, InMobi with the account id of the
# build settings, Vungle with the placements of every Vungle hook in document order). Then each
# network loads and shows in the road map's order, one patient after another, a minute apart (the
# document's tba): SuperAwesome first (its s 1 takes the run's first request), then Unity Ads'
# skippable video, Vungle, InMobi. Unity's "interstitial"-typed hook is never loaded: after each
# close the walk rests there until the next request moves it on, so each network after the first
# takes two patients, one whose request loads it and one that shows it. Every hook has cap 1, so each is shown once
# in the cycle (a cap of 0 would mean never: such a hook is passed over and the road map reset
# every second, which is why nothing ever loaded here while the hooks said "cap": 0).
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
bin, out, standin = sys.argv[1:4]

def hook(p, pid, sid, ty, pr):
    return {"p": p, "pid": pid, "sid": sid, "tid": "", "ty": ty, "pr": pr, "cap": 1, "v": "3", "t": "60", "s": 1,
            "f": 0, "par": "", "mid": 0, "fpe": 0, "we": ""}

hooks = [hook("superawesome", "11111", "", "interstitial", 1),
         hook("superawesome2", "30001", "", "interstitial", 2),
         hook("unityads", "1234567", "image", "interstitial", 3),
         hook("unityads", "1234567", "video", "interstitial_video", 4),
         hook("vungle", "vungle-app", "INTER-1", "interstitial", 5),
         hook("vungle", "vungle-app", "REWARD-1", "rewarded_video", 1),
         hook("inmobi", "1500000001", "", "interstitial", 6)]

def answers(name, provider, *phases):
    """A plug-in function answering with its network's events (type, status, ms after the call)."""
    return {"events": [{"name": name, "provider": provider, "type": t, "status": s, "after_ms": ms}
                       for t, s, ms in phases]}

# Each network's plug-in: its loads answered half a second later, its shows displayed and closed
# (in the statuses each network reports them with).
plugins = {
    "superawesome": {"offers_all": True, "functions": {
        "load_interstitial": answers("SuperawesomeEvent", "superawesome", ("interstitial", "loaded", 500)),
        "show_interstitial": answers("SuperawesomeEvent", "superawesome", ("interstitial", "displayed", 100),
                                     ("interstitial", "closed", 3000))}},
    "unityads": {"offers_all": True, "functions": {
        "load_skippable_video": answers("UnityAdsEvent", "unityads", ("interstitial", "loaded", 500)),
        "is_skippable_video_loaded": {"result": True},
        "show_skippable_video": answers("UnityAdsEvent", "unityads", ("interstitial", "displayed", 100),
                                        ("interstitial", "finished", 3000))}},
    "vungle": {"offers_all": True, "functions": {
        "load_interstitial": answers("VungleEvent", "vungle", ("interstitial", "loaded", 500)),
        "load_video": answers("VungleEvent", "vungle", ("rewardedVideo", "loaded", 500)),
        "show_interstitial": answers("VungleEvent", "vungle", ("interstitial", "opened", 100),
                                     ("interstitial", "closed", 3000))}},
    "inmobi": {"offers_all": True, "functions": {
        "load_interstitial": answers("InMobiEvent", "inmobi", ("interstitial", "loaded", 500)),
        "show_interstitial": answers("InMobiEvent", "inmobi", ("interstitial", "opened", 100),
                                     ("interstitial", "closed", 3000))}},
}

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

    def tap(name):
        f = ask("find " + name)
        if not f: fail("nothing named " + name)
        b = f[0]["bounds"]
        ask(f"tap {(b[0] + b[2]) / 2} {(b[1] + b[3]) / 2}")

    def ad_events():
        """The ad events since the last call as "provider:name:action[:success]", and the core's close."""
        evs = []
        for e in ask("events"):
            if e.get("name") == "interstitialClose":
                evs.append("core-close")
            elif e.get("name") in ("interstitial_event", "video_event", "banner_event", "panel_event"):
                evs.append(":".join([e["provider"], e["name"], e["action"]] +
                                    ([str(e["success"]).lower()] if "success" in e else [])))
        return evs

    def next_patient(first=False):
        """From the title (or, after the first, from the reception by the house button) to a new patient."""
        if not first:
            tap("button_home")
            ask("wait 1500")
            if ask("scene")["scene"] != "menu": fail("no title after home")
        tap("button_start")
        ask("wait 2500")
        if ask("scene")["scene"] != "scene_reception": fail("no reception after Start")

    names = {n: "plugin.kavuro.lib_ads." + n for n in plugins}
    for n, name in names.items():
        path = f"{out}/{target}-{n}.json"
        with open(path, "w") as f: json.dump(plugins[n], f)
        if ask(f"plugin install {name} {path}") != {"ok": True}: fail("plugin install " + name)
    SA, UA, VG, IM = (names[n] for n in ("superawesome", "unityads", "vungle", "inmobi"))
    fns = lambda cs: [f for f, _ in cs]
    shows = lambda cs, fn: [a for f, a in cs if f == fn]

    # --- The start: every adapter initialises its plug-in; SuperAwesome and Vungle's video load ----
    ask("wait 15000")
    sa, ua, vg, im = (calls(p) for p in (SA, UA, VG, IM))
    if fns(sa)[:4] != ["SetDebugMode", "init", "set_test_mode", "set_parental_gate_mode"]: fail(f"SuperAwesome {sa}")
    if ("set_parental_gate_mode", [True]) not in sa: fail(f"SuperAwesome's gate {sa}")
    road = ask("ads")["road_map"]["interstitial"]
    if road != ["superawesome", "unityads", "unityads", "vungle", "inmobi"]: fail(f"the interstitial walk {road}")
    inits = [a for f, a in im if f == "init"]
    if len(inits) != 1 or len(inits[0][0]) != 32 or inits[0][1:] != [False, 0, True]: fail(f"InMobi init {im}")
    inits = [a for f, a in vg if f == "init"]
    if len(inits) != 1 or inits[0][:2] != ["vungle-app", ["INTER-1", "REWARD-1"]]: fail(f"Vungle init {vg}")
    if "init" not in fns(ua): fail(f"Unity Ads init {ua}")
    if shows(sa, "load_interstitial") != [["30001"]]: fail(f"SuperAwesome load {sa}")
    if shows(vg, "load_video") != [["REWARD-1"]]: fail(f"Vungle's rewarded load {vg}")
    for other in (UA, IM):
        if any(f.startswith("load_") for f, _ in calls(other)): fail(f"{other} loaded before its turn")
    evs = ad_events()
    if sorted(evs) != ["superawesome:interstitial_event:preload:true", "vungle:video_event:preload:true"]:
        fail(f"the first answers {evs}")

    # --- The first patient: SuperAwesome, shown by its placement ---------------------------------------
    next_patient(first=True)
    if shows(calls(SA), "show_interstitial") != [["30001"]]: fail(f"SuperAwesome show {calls(SA)}")
    ask("wait 5000")
    evs = ad_events()
    if evs != ["superawesome:interstitial_event:displayed", "superawesome:interstitial_event:closed", "core-close"]:
        fail(f"SuperAwesome display and close {evs}")
    if any(f.startswith("load_") for f, _ in calls(UA)): fail(f"Unity Ads loaded before the next request {calls(UA)}")

    # --- Each next network in two patients: the first request finds the walk resting at Unity's
    # "interstitial" hook (after every close the walk starts over, passes the capped hooks and rests
    # there, since Unity Ads cannot load that type) and moves it on to the next network's load; the
    # next patient shows that ad. A minute after each close, the document's tba.
    def turn(plugin, provider, load, show, args):
        ask("wait 60000")
        next_patient()
        cs = calls(plugin)
        if shows(cs, load) != [args]: fail(f"{provider} load {cs}")
        if shows(cs, show): fail(f"{provider} shown at the request that loaded it {cs}")
        ask("wait 1000")
        if ad_events() != [f"{provider}:interstitial_event:preload:true"]: fail(f"{provider}'s answer")
        next_patient()
        if shows(calls(plugin), show) != [args]: fail(f"{provider} show {calls(plugin)}")
        ask("wait 5000")
        evs = ad_events()
        if evs != [f"{provider}:interstitial_event:displayed", f"{provider}:interstitial_event:closed", "core-close"]:
            fail(f"{provider} display and close {evs}")

    turn(UA, "unityads", "load_skippable_video", "show_skippable_video", ["video"])
    turn(VG, "vungle", "load_interstitial", "show_interstitial", ["INTER-1"])
    turn(IM, "inmobi", "load_interstitial", "show_interstitial", ["1500000001"])
    ua = calls(UA)
    if any(a[:1] == ["image"] for _, a in ua) or "load_video" in fns(ua): fail(f"Unity Ads' image hook was loaded {ua}")
    sa = calls(SA)
    if len(shows(sa, "show_interstitial")) != 1 or any(a[:1] == ["11111"] for _, a in sa):
        fail(f"SuperAwesome shown again, or its plain hook served {sa}")
    ask("quit")
    game.wait()
    srv.kill()

for target in ("play", "itunes"):
    run(target)
print("adapters_b: SuperAwesome (superawesome2), Unity Ads' video, Vungle and InMobi loaded and shown in turn on "
      "play and itunes; Unity's image hook never loaded")
PY
