#!/usr/bin/env bash
# A whole play of the fall treatment under the headless driver, once per pet kind: the title, the
# reception, a fall patient, every stick, thorn and caterpillar pulled onto the plate (the last
# one let go anywhere and Next pressed at once after it), every tick sprayed off, every rash
# balmed, every dirt patch rubbed clean, the high five and back at the reception with a new pet.
# Positions are read from the running game with `find` and `tree`.
# $1: the mivoria binary, $2: the build directory; SHOTS=dir keeps a screenshot of every step.
set -euo pipefail
bin=$1
export FALL_SHOTS=${SHOTS:-}

play_kind() {
    python3 - "$bin" "$1" "$2" <<'EOF'
import json, math, os, re, subprocess, sys

bin, kind, seed = sys.argv[1], sys.argv[2], sys.argv[3]
shots = os.environ.get("FALL_SHOTS", "")
g = subprocess.Popen([bin, "--headless", "--seed", seed, "--screen", "360x640"],
                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

def ask(cmd):
    g.stdin.write(cmd + "\n")
    g.stdin.flush()
    return json.loads(g.stdout.readline())

def fail(msg):
    print(f"{kind}: {msg}")
    shot("failed")
    ask("quit")
    sys.exit(1)

def wait(ms): ask(f"wait {ms}")
def scene(): return ask("scene")["scene"]
def found(name): return ask("find " + name)
def centre_of(b): return ((b[0] + b[2]) / 2, (b[1] + b[3]) / 2)
def centre(name):
    a = found(name)
    if not a or not a[0]["bounds"]: fail("no " + name)
    return centre_of(a[0]["bounds"])
def visible(name):
    a = found(name)
    return bool(a) and a[0]["visible"]
def tap(x, y): ask(f"tap {x} {y}")
def shot(name):
    if shots: ask(f"screenshot {shots}/{kind}_{name}.png")
def sounds():
    return [s.get("key", "") for s in ask("sounds")["sounds"] if s.get("event") == "play"]
def rot(x, y, deg):
    r = math.radians(deg)
    return (x * math.cos(r) - y * math.sin(r), x * math.sin(r) + y * math.cos(r))
def expect_scene(s, why):
    if scene() != s: fail(f"expected scene {s} ({why}), got {scene()}")
def press_next(why):
    wait(300)
    if not visible("button_next"): fail("no Next after " + why)
    tap(*centre("button_next"))
    wait(1500)
def names_under(root, pattern):
    out = []
    def walk(node):
        if re.fullmatch(pattern, node.get("name", "")): out.append(node["name"])
        for c in node.get("children", []): walk(c)
    walk(ask("tree " + root))
    return out
def alpha(name):
    t = ask("tree " + name)
    return t.get("alpha", 0) if "error" not in t else 0

# Rings of offsets around an estimated point, nearest first.
sweep = [(0, 0)] + [(r * math.cos(math.radians(a)), r * math.sin(math.radians(a)))
                    for r in (5, 10, 15) for a in range(0, 360, 45)]

class Tool:
    """A tool held by one finger put down at its origin: the origin then follows the finger."""
    def __init__(self, name, origin, point):
        self.name, self.finger, self.point = name, origin, point
        ask(f"touch began {origin[0]} {origin[1]}")
    def aim(self, x, y):  # the working point onto (x, y)
        self.finger = (x - self.point[0], y - self.point[1])
        ask(f"touch moved {self.finger[0]} {self.finger[1]}")
        wait(16)
    def release(self):
        ask(f"touch ended {self.finger[0]} {self.finger[1]}")

wait(1500)
expect_scene("menu", "title")
tap(*centre("button_start"))
wait(2500)
expect_scene("scene_reception", "after Start")
tap(*centre("button_fall"))
wait(1600)
expect_scene("scene_fall", "fall button")
wait(700)
shot("0_start")

# Step 1: the tweezers. Their origin is the hinge: found from the unturned halves' box.
def tweezers_origin():
    b = found("tweezers")[0]["bounds"]
    corners = [rot(x, y, 120) for x in (-31, 9) for y in (-6, 79)]
    return (b[0] - min(c[0] for c in corners), b[1] - min(c[1] for c in corners))
tip = rot(-13, 73, 120)
pulled = names_under("patient", r"stick_(branch|thorn)_\d+|caterpillar_\d+")
if len(pulled) < 4: fail(f"only {len(pulled)} things to pull")
for n, name in enumerate(pulled):
    if not found(name): continue  # already gripped on the way to another
    est = centre(name)
    t = Tool("tweezers", tweezers_origin(), tip)
    held = False
    for dx, dy in sweep:
        t.aim(est[0] + dx, est[1] + dy)
        held = any("tweezers" in h["path"] for h in found("item"))
        if held: break
    if not held: fail("could not grip " + name)
    if n == 1: shot("1_gripped")
    last = not names_under("patient", r"stick_(branch|thorn)_\d+|caterpillar_\d+")
    if last:
        # Let go anywhere: it still lands on the plate; Next at once.
        t.release()
        if not visible("button_next"): fail("no Next at the last release")
        tap(*centre("button_next"))
        break
    pb = found("plate")[0]["bounds"]
    t.aim(pb[2] - 60, (pb[1] + pb[3]) / 2 + 20)
    t.release()
    wait(300)
wait(1500)
shot("1_plate_gone")
if not visible("spray"): fail("no spray after the tweezers")
items = sum(1 for h in ask("find item_%d" % len(pulled)) if "plate" in h["path"])
if items != 1: fail(f"the plate lost its things ({len(pulled)} pulled)")
if visible("tweezers"): fail("the tweezers stayed")

# Step 2: the spray's nozzle just right of each tick until it lets go.
nozzle = (-25, -49)
ticks = names_under("patient", r"tick_\d+")
if len(ticks) < 2: fail("no ticks")
s = Tool("spray", centre("spray"), nozzle)
sounds()
for n, name in enumerate(ticks):
    legs = [h for h in found("legs") if f"/{name}/" in h["path"]]
    if not legs: fail("no legs of " + name)
    lx, ly = centre_of(legs[0]["bounds"])
    pumping = False
    for dx, dy in [(0, 0), (-6, 0), (6, 0), (0, -4), (0, 4), (-10, 0), (10, 0)]:
        s.aim(lx + 15 + dx, ly + dy)
        wait(30)
        if "bug_spray" in sounds():
            pumping = True
            break
    if not pumping: fail("could not spray " + name)
    wait(1000)
    if n == 0: shot("2_spraying")
    wait(1100)
    if any(f"/{name}" in h["path"] and "patient" in h["path"] for h in found(name)): fail(name + " held on")
s.release()
press_next("the spray")

# Step 3: the balm's tip on every rash.
balm_tip = rot(0, 44, 30)
spots = [h for h in found("rash") if re.search(r"/rash_\d+/rash$", h["path"])]
if len(spots) < 6: fail("too little rash")
# The rash's own drops are named "balm" too: the tool is the one in the front layer.
tube = [h for h in found("balm") if h["path"].endswith("/front/balm")]
if not tube: fail("no balm tube")
b = Tool("balm", centre_of(tube[0]["bounds"]), balm_tip)
sounds()
def balmed(path):  # its drop of balm shows
    return any(d["visible"] for d in found("balm") if d["path"] == path[:-len("rash")] + "balm")
for n, h in enumerate(spots):
    est = centre_of(h["bounds"])
    ok = balmed(h["path"])  # a neighbour's touch may have reached it already
    for dx, dy in ([] if ok else sweep):
        b.aim(est[0] + dx, est[1] + dy)
        if "balm" in sounds() and balmed(h["path"]):
            ok = True
            break
    if not ok: fail("could not balm %s at %s" % (h["path"], est))
    if n == 2: shot("3_balming")
b.release()
wait(1500)
press_next("the balm")

# Step 4: the cotton stick rubbed over every dirt patch until it is gone.
cotton_tip = rot(0, -35, -30)
patches = names_under("patient", r"stick_wound_\d+")
if len(patches) < 4: fail("missing dirt patches")
c = Tool("cotton", centre("cotton"), cotton_tip)
for n, name in enumerate(patches):
    est = centre(name)
    at = None
    for dx, dy in sweep:
        c.aim(est[0] + dx, est[1] + dy)
        if alpha(name) < 1:
            at = (est[0] + dx, est[1] + dy)
            break
    if not at: fail("could not reach " + name)
    rubs = 1
    while alpha(name) > 0 and rubs < 40:
        c.aim(at[0] + (3 if rubs % 2 else -3), at[1])
        rubs += 1
    if alpha(name) > 0: fail(name + " stayed dirty")
    if n == 1: shot("4_rubbing")
c.release()
wait(1500)
shot("5_hi5")
if not visible("paw_hi5"): fail("no high five")
tap(*centre("paw_hi5"))
wait(3000)
expect_scene("scene_reception", "after the high five")
wait(1000)
shot("6_next_patient")
if not found("patient"): fail("no new patient")
ask("quit")
g.wait()
print(f"{kind}: cured ({len(pulled)} pulled, {len(ticks)} ticks, {len(spots)} rash, {len(patches)} patches)")
EOF
}

# Seeds whose first patient has had a fall: a cat, a dog, a monkey and a rabbit.
for pair in ${FALL_SEEDS:-cat:7 dog:89 monkey:51 rabbit:10}; do
    play_kind "${pair%%:*}" "${pair##*:}"
done
echo "fall: ok"
