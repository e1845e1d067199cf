#!/usr/bin/env bash
# The title's privacy button on a store build: the parental gate asks its sum, the driver reads it
# from the display tree and types the answer, then the confirm alert opens the privacy page.
set -euo pipefail
bin=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "${SHOTS_DIR:-$out}" <<'PY'
import json, subprocess, sys
bin, out, shots = sys.argv[1:4]
p = subprocess.Popen([bin, "--headless", "--target", "play", "--seed", "11", "--screen", "360x640",
                      "--docs", out + "/docs"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
def ask(cmd):
    p.stdin.write(cmd + "\n"); p.stdin.flush()
    return json.loads(p.stdout.readline())
def centre(name):
    found = ask("find " + name)
    assert found, "nothing named " + name
    b = found[0]["bounds"]
    return (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
def tap(name):
    x, y = centre(name)
    ask(f"tap {x} {y}")
def fail(msg):
    print("FAIL:", msg); p.kill(); sys.exit(1)

ask("wait 1500")
if ask("scene")["scene"] != "menu": fail("no title")
tap("privacy")
ask("wait 600")
question = ask("find question")
if not question: fail("the privacy button opened no gate")
if ask("alert") is not None: fail("an alert opened before the gate was passed")
ask(f"screenshot {shots}/gate.png")
text = question[0]["text"]            # "A + B = "
a, b = [int(t) for t in text.replace("=", "").split("+")]
for digit in str(a + b):
    tap("button_" + digit)
    ask("wait 100")
typed = ask("find input_text")[0]["text"]
if typed != str(a + b): fail(f"typed {typed!r} for {a} + {b}")
tap("continue")
ask("wait 1200")
if ask("find question"): fail("the gate stayed open after the right answer")
alert = ask("alert")
if not alert or alert["title"] != "Confirm": fail(f"no confirm alert: {alert}")
ask("answer 2")
urls = ask("urls")
if not any(u.endswith("/privacy-policy.shtml") for u in urls): fail(f"privacy page not opened: {urls}")
# The back key was the gate's while it was open and is the title's again now.
if not ask("key q")["consumed"]: fail("the title no longer takes the back key")
ask("quit")
print(f"parental gate: ok ({a} + {b} = {a + b}, opened {urls[0]})")
PY
