#!/usr/bin/env bash
# The game on "play" (an Android device run, the parental gate switched on and never answered)
# against the stand-in in its hostile mode, which mangles the replies of every endpoint from a
# seed: invalid JSON, wrong types, hostile names and addresses, bodies over the cap, odd
# statuses and content types, dropped, cut and slow connections. Per seed the script plays the
# title (the privacy banner's strip and close, the cross-promotion panel and its cells), then
# patients at the reception (the house ad's areas when one shows, the right ailment into its
# treatment, the back key out again). After every step the driver must answer, `urls` must
# hold no address (every outside link here waits behind the gate), and at the end the game is
# still playable, the documents folder holds only the game's own files, each in its folder,
# and the game's standard error holds no sanitizer report.
#   HOSTILE_SEEDS="1 2 3 4 5 6"  the stand-in's seeds;  HOSTILE_PATIENTS=6  patients per seed;
#   HOSTILE_RATE=0.35  the share of replies mangled
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "$src/tools/standin/standin.py" "${HOSTILE_SEEDS:-1 2 3 4 5 6}" "${HOSTILE_PATIENTS:-6}" \
  "${HOSTILE_RATE:-0.35}" <<'PY'
import json, os, subprocess, sys, urllib.request
bin, out, standin, seeds, patients, rate = sys.argv[1:7]
patients = int(patients)

ALLOWED = {"session.dat", "options.data", "gdpr_notice.json", "eu_policy.data", "crosspromo_v3.json",
           "crosspromo_v3_version_local.json", "lib_ads_data.json", "lib_ads_settings.json", "lib_ads_banner.json",
           "adid.json", "lak_ref.json"}
FOLDERS = {"xpcache", "crosspromo_icons"}
HOUSE_FIRST = {"c": "-- Stand-in --", "cc": "00", "eu": "0", "a": "mivoria", "u": "1", "uh": "6",
               "h": "new_patient", "tba": "120", "s": {"play": [
                   {"p": "kavuro", "pid": "mivoria", "sid": "mivoria", "tid": "", "ty": "interstitial", "pr": 1,
                    "cap": 3, "v": "3", "t": "60", "s": 1, "f": 0, "par": "", "mid": 0, "fpe": 0, "we": ""}]}}
BUTTONS = ["button_fever", "button_fall", "button_ears", "button_throat", "button_stomach"]

def run(seed):
    srv = subprocess.Popen([sys.executable, standin, "--port", "0", "--hostile", str(seed), "--hostile-rate", rate],
                           stdout=subprocess.PIPE, text=True)
    base = srv.stdout.readline().split()[-1]
    if seed % 2:
        # Odd seeds: one house hook as the first ad of the run (scripted, so this one document is
        # not mangled), so that the house ad's creative, template and pictures are asked for and
        # mangled early; even seeds keep the stand-in's own document, mangled like the rest.
        rule = {"path": "/ads/get_settings_v3.php", "body": json.dumps(HOUSE_FIRST)}
        urllib.request.urlopen(urllib.request.Request(base + "/_standin/script", data=json.dumps(rule).encode(),
                                                      method="POST")).read()
    docs = os.path.join(out, "s%d" % seed, "docs")
    os.makedirs(docs)
    err = open(os.path.join(out, "s%d" % seed, "stderr"), "w")
    game = subprocess.Popen([bin, "--headless", "--target", "play", "--env", "device", "--platform", "Android",
                             "--api", "30", "--seed", str(seed), "--screen", "360x640", "--docs", docs,
                             "--server", base, "--set", "parental_gate=true"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True)
    trail = []

    def fail(msg):
        game.kill()
        srv.kill()
        err.close()
        tail = open(err.name).read()[-3000:]
        print("FAIL (seed %d): %s\n  after: %s\n%s" % (seed, msg, "; ".join(trail[-15:]), tail))
        sys.exit(1)

    def ask(cmd):
        trail.append(cmd)
        game.stdin.write(cmd + "\n")
        game.stdin.flush()
        line = game.stdout.readline()
        if not line:
            fail("the game ended at: " + cmd)
        try:
            return json.loads(line)
        except ValueError:
            fail("not JSON: " + line[:200])

    def step(cmd):
        a = ask(cmd)
        urls = ask("urls")
        if urls:
            fail("an address opened past the closed gate after %s: %s" % (cmd, urls))
        return a

    def shown(name):
        a = ask("find " + name)
        return [o for o in a if o.get("visible") and o.get("bounds")] if isinstance(a, list) else []

    def tap(name):
        s = shown(name)
        if not s:
            return False
        b = s[0]["bounds"]
        step("tap %g %g" % ((b[0] + b[2]) / 2, (b[1] + b[3]) / 2))
        return True

    def gate_back():
        if shown("parental_gate"):
            step("key back")
            step("wait 300")

    def scene():
        return ask("scene")["scene"]

    step("wait 4000")
    if scene() != "menu":
        fail("no title but " + scene())
    if shown("gdpr_notice"):
        tap("strip")
        step("wait 300")
        gate_back()
        tap("close")
        step("wait 600")
    if tap("crosspromo"):
        step("wait 6000")
        for i in range(1, 13):
            if tap("icon_%d" % i):
                step("wait 500")  # the cell's bounce, then the gate
                gate_back()
        step("key back")
        step("wait 1000")
        if shown("crosspromo_panel"):
            fail("the back key left the cross-promotion panel open")
    step("wait 6000")
    if not tap("button_start"):
        fail("no Start on the title")
    step("wait 3000")
    house = 0
    for n in range(patients):
        step("wait 1500")
        if shown("kavuro_creative"):
            house += 1
            for area in ("touch_action", "touch_block"):
                if tap(area):
                    step("wait 200")
                    gate_back()
            if not tap("touch_close"):
                step("wait 1200")
                step("key back")
            step("wait 1200")
            if shown("kavuro_creative"):
                step("key back")
                step("wait 1200")
            if shown("kavuro_creative"):
                fail("a house ad that neither its close area nor the back key closes")
        if scene() != "scene_reception":
            fail("not at the reception but " + scene())
        for b in BUTTONS:
            tap(b)
            step("wait 2500")
            if scene() != "scene_reception":
                break
        now = scene()
        if now == "scene_reception":
            fail("no ailment button opened a treatment")
        step("wait 2000")
        step("key back")
        step("wait 3000")
        if scene() != "scene_reception":
            fail("the back key did not lead from %s to the reception but to %s" % (now, scene()))
    game.stdin.write("quit\n")
    game.stdin.flush()
    rc = game.wait(timeout=60)
    err.close()
    report = open(err.name).read()
    if rc != 0 or "Sanitizer" in report or "runtime error" in report:
        fail("exit %d, standard error: %s" % (rc, report[-3000:]))
    for root, dirs, files in os.walk(docs):
        rel = os.path.relpath(root, docs)
        for f in files:
            ok = (rel == "." and f in ALLOWED) or (rel in FOLDERS)
            if not ok:
                fail("a file written outside its folder: " + os.path.join(rel, f))
        for d in dirs:
            if rel != "." or d not in FOLDERS:
                fail("a folder made outside the game's own: " + os.path.join(rel, d))
    beside = os.listdir(os.path.dirname(docs))
    if sorted(beside) != ["docs", "stderr"]:
        fail("files beside the documents folder: %s" % beside)
    with urllib.request.urlopen(base + "/_standin/requests") as r:
        log = json.loads(r.read())
    srv.kill()
    srv.wait()
    ways = {}
    for e in log:
        if e.get("hostile"):
            ways[e["hostile"]] = ways.get(e["hostile"], 0) + 1
    paths = sorted({e["path"] for e in log})
    print("seed %d: %d requests (%s), mangled %s, house ads shown %d" % (seed, len(log), ", ".join(paths),
                                                                          ways, house))
    if not ways and float(rate) > 0:
        fail("the stand-in mangled nothing")

for s in seeds.split():
    run(int(s))
print("hostile server: ok")
PY
