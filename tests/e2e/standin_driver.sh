#!/usr/bin/env bash
# The game on "play" pointed at the stand-in of the maker's servers with --server (its remote
# configuration reaches the stand-in and is applied), and the driver's commands for what leaves the game: requests, events, analytics, notifications and a
# simulated native plug-in installed from its script.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d "${2:-/tmp}/e2e-standin-XXXXXX")
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "$src/tools/standin/standin.py" <<'PY'
import json, subprocess, sys, urllib.request
bin, out, standin = sys.argv[1:4]
server = subprocess.Popen([sys.executable, standin, "--port", "0", "--log", out + "/requests.log"],
                          stdout=subprocess.PIPE, text=True)
game = None
def fail(msg):
    print("FAIL:", msg)
    if game: game.kill()
    server.kill()
    sys.exit(1)
try:
    first = server.stdout.readline().strip()
    if not first.startswith("standin: http://127.0.0.1:"): fail("stand-in did not start: " + first)
    base = first.split(" ", 1)[1]
    with open(out + "/utils.json", "w") as f:
        json.dump({"functions": {"get_random_UUID": {"result": "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f"}}}, f)
    game = subprocess.Popen([bin, "--headless", "--target", "play", "--seed", "3", "--docs", out + "/docs",
                             "--server", base], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    def ask(cmd):
        game.stdin.write(cmd + "\n"); game.stdin.flush()
        return json.loads(game.stdout.readline())
    if not ask("plugin install plugin.kavuro.nativeutils " + out + "/utils.json").get("ok"): fail("plugin install")
    if "error" not in ask("plugin install broken " + out + "/missing.json"): fail("a missing script is an error")
    ask("wait 3000")
    if ask("scene")["scene"] != "menu": fail("no title")
    reqs = ask("requests")
    if not isinstance(reqs, list): fail("requests is no list")
    rc = [r for r in reqs if r.startswith(base + "/c/kavuro_rc.php?a=mivoria&s=play")]
    if len(rc) != 1: fail("one remote configuration request to the stand-in: " + json.dumps(reqs))
    notice = base + "/get_gdpr_config.php?store=play&app=mivoria&bid=com.kavuro.mivoria&fv=0"
    if notice not in reqs: fail("the privacy notice request, with the bundle id: " + json.dumps(reqs))
    for r in reqs:
        if not r.startswith(base + "/"): fail("a request left the stand-in: " + r)
    if ask("requests") != []: fail("requests are taken since the last call")
    events = ask("events")
    if not isinstance(events, list) or any(e.get("name") in ("enterFrame", "system") for e in events):
        fail("events: " + json.dumps(events)[:200])
    # the fixture's reply (rd 1, mg "1") switched both settings
    if {"name": "remote_config_event", "status": "refresh", "rateDialog": True, "more_kavuro_games": True} not in events:
        fail("no remote configuration applied: " + json.dumps(events)[:300])
    a = ask("analytics")
    if sorted(a) != ["firebase", "gameanalytics", "google", "logged"]: fail("analytics: " + json.dumps(a)[:200])
    n = ask("notifications")
    if "scheduled" not in n or "badge" not in n: fail("notifications: " + json.dumps(n))
    calls = ask("plugin calls plugin.kavuro.nativeutils")
    if not isinstance(calls, list): fail("plugin calls: " + json.dumps(calls))
    if "error" not in ask("plugin calls kavuroLib"): fail("no plug-in is installed as kavuroLib")
    # the stand-in answers what the game would ask, at the host --server gave
    with urllib.request.urlopen(base + "/c/kavuro_rc.php?a=mivoria&s=play") as r:
        if json.loads(r.read())["success"] is not True: fail("stand-in remote configuration")
    with urllib.request.urlopen(base + "/_standin/requests") as r:
        lines = [x["line"] for x in json.loads(r.read())]
    if lines[-1] != "GET /c/kavuro_rc.php?a=mivoria&s=play HTTP/1.1": fail("stand-in log: " + str(lines))
    if lines[0] != "GET " + rc[0][len(base):] + " HTTP/1.1": fail("the game's request is not logged first: " + str(lines))
    game.stdin.write("quit\n"); game.stdin.flush()
    if game.wait(timeout=30) != 0: fail("the game did not quit cleanly")
    game = None
finally:
    server.terminate()
    server.wait(timeout=30)
print("ok")
PY
