# The python players of the driver scripts: the game under the headless driver, one command and
# its one-line JSON answer at a time, and the plays of the fall treatment, the claw crane and the
# stomach's foods that fall.sh, stomach.sh and ten_patients.sh make. A play reads positions from
# the running game and fails through Game.fail; `shot` keeps a picture when the game was given a
# folder for them.
import json
import math
import re
import subprocess
import sys


class Failed(Exception):
    pass


class Game:
    """The game on pipes: started here (bin) or already running on named pipes (work/in, work/out)."""

    def __init__(self, bin=None, seed=None, screen="360x640", work=None, shots="", who=""):
        self.shots, self.who, self.proc = shots, who, None
        if bin:
            self.proc = subprocess.Popen([bin, "--headless", "--seed", str(seed), "--screen", screen],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL, text=True)
            self.out, self.inp = self.proc.stdin, self.proc.stdout
        else:
            self.out = open(work + "/in", "w", buffering=1)
            self.inp = open(work + "/out", "r")

    def ask(self, cmd):
        self.out.write(cmd + "\n")
        self.out.flush()
        return json.loads(self.inp.readline())

    def fail(self, msg):
        raise Failed(msg)

    def quit(self):
        if self.proc:
            self.ask("quit")
            self.proc.wait()

    def wait(self, ms): self.ask(f"wait {ms}")
    def scene(self): return self.ask("scene")["scene"]
    def found(self, name): return self.ask("find " + name)

    def centre(self, name):
        a = self.found(name)
        if not a or not a[0]["bounds"]: self.fail("no " + name)
        return centre_of(a[0]["bounds"])

    def visible(self, name):
        a = self.found(name)
        return bool(a) and a[0]["visible"]

    def tap(self, x, y): self.ask(f"tap {x} {y}")

    def shot(self, name):
        if self.shots: self.ask(f"screenshot {self.shots}/{self.who}_{name}.png")

    def sounds(self):
        return [s.get("key", "") for s in self.ask("sounds")["sounds"] if s.get("event") == "play"]

    def expect_scene(self, s, why):
        if self.scene() != s: self.fail(f"expected scene {s} ({why}), got {self.scene()}")

    def press_next(self, why):
        self.wait(300)
        if not self.visible("button_next"): self.fail("no Next after " + why)
        self.tap(*self.centre("button_next"))
        self.wait(1500)

    def names_under(self, root, pattern):
        out = []
        def walk(node):
            if re.fullmatch(pattern, node.get("name", "")): out.append(node["name"])
            for c in node.get("children", []): walk(c)
        walk(self.ask("tree " + root))
        return out

    def alpha(self, name):
        t = self.ask("tree " + name)
        return t.get("alpha", 0) if "error" not in t else 0

    def move(self, a, b):
        """A held finger moved from a to b in 12 frame steps."""
        for i in range(1, 13):
            self.ask("touch moved %g %g" % (a[0] + (b[0] - a[0]) * i / 12, a[1] + (b[1] - a[1]) * i / 12))
            self.wait(16)


def centre_of(b): return ((b[0] + b[2]) / 2, (b[1] + b[3]) / 2)


def rot(x, y, deg):
    r = math.radians(deg)
    return (x * math.cos(r) - y * math.sin(r), x * math.sin(r) + y * math.cos(r))


# Rings of offsets around an estimated point, nearest first.
sweep = [(0, 0)] + [(r * math.cos(math.radians(a)), r * math.sin(math.radians(a)))
                    for r in (5, 10, 15) for a in range(0, 360, 45)]


class Tool:
    """A tool held by one finger put down at its origin: the origin then follows the finger."""

    def __init__(self, g, origin, point):
        self.g, self.finger, self.point = g, origin, point
        g.ask(f"touch began {origin[0]} {origin[1]}")

    def aim(self, x, y):  # the working point onto (x, y)
        self.finger = (x - self.point[0], y - self.point[1])
        self.g.ask(f"touch moved {self.finger[0]} {self.finger[1]}")
        self.g.wait(16)

    def release(self):
        self.g.ask(f"touch ended {self.finger[0]} {self.finger[1]}")


# --- Fall --------------------------------------------------------------------------------------

PULLED = r"stick_(branch|thorn)_\d+|caterpillar_\d+"


def play_fall(g, strict=False):
    """The fall treatment from its first step to the high five (not tapped). With strict, the
    counts of the patient's symptoms and what each step leaves behind are checked as well.
    Returns the counts: pulled, ticks, rash, patches."""
    g.wait(700)
    g.shot("0_start")

    # Step 1: the tweezers. Their origin is the hinge: found from the unturned halves' box.
    def tweezers_origin():
        b = g.found("tweezers")[0]["bounds"]
        corners = [rot(x, y, 120) for x in (-31, 9) for y in (-6, 79)]
        return (b[0] - min(c[0] for c in corners), b[1] - min(c[1] for c in corners))
    tip = rot(-13, 73, 120)
    pulled = g.names_under("patient", PULLED)
    if strict and len(pulled) < 4: g.fail(f"only {len(pulled)} things to pull")
    for n, name in enumerate(pulled):
        if not g.found(name): continue  # already gripped on the way to another
        est = g.centre(name)
        t = Tool(g, tweezers_origin(), tip)
        held = False
        for dx, dy in sweep:
            t.aim(est[0] + dx, est[1] + dy)
            held = any("tweezers" in h["path"] for h in g.found("item"))
            if held: break
        if not held: g.fail("could not grip " + name)
        if n == 1: g.shot("1_gripped")
        if not g.names_under("patient", PULLED):
            # The last one let go anywhere: it still lands on the plate; Next at once.
            t.release()
            if not g.visible("button_next"): g.fail("no Next at the last release")
            g.tap(*g.centre("button_next"))
            break
        pb = g.found("plate")[0]["bounds"]
        t.aim(pb[2] - 60, (pb[1] + pb[3]) / 2 + 20)
        t.release()
        g.wait(300)
    g.wait(1500)
    g.shot("1_plate_gone")
    if strict:
        if not g.visible("spray"): g.fail("no spray after the tweezers")
        items = sum(1 for h in g.ask("find item_%d" % len(pulled)) if "plate" in h["path"])
        if items != 1: g.fail(f"the plate lost its things ({len(pulled)} pulled)")
        if g.visible("tweezers"): g.fail("the tweezers stayed")

    # Step 2: the spray's nozzle just right of each tick until it lets go.
    ticks = g.names_under("patient", r"tick_\d+")
    if strict and len(ticks) < 2: g.fail("no ticks")
    s = Tool(g, g.centre("spray"), (-25, -49))
    g.sounds()
    for n, name in enumerate(ticks):
        legs = [h for h in g.found("legs") if f"/{name}/" in h["path"]]
        if not legs: g.fail("no legs of " + name)
        lx, ly = centre_of(legs[0]["bounds"])
        pumping = False
        for dx, dy in [(0, 0), (-6, 0), (6, 0), (0, -4), (0, 4), (-10, 0), (10, 0)]:
            s.aim(lx + 15 + dx, ly + dy)
            g.wait(30)
            if "bug_spray" in g.sounds():
                pumping = True
                break
        if not pumping: g.fail("could not spray " + name)
        g.wait(1000)
        if n == 0: g.shot("2_spraying")
        g.wait(1100)
        if strict and any(f"/{name}" in h["path"] and "patient" in h["path"] for h in g.found(name)):
            g.fail(name + " held on")
    s.release()
    g.press_next("the spray")

    # Step 3: the balm's tip on every rash.
    spots = [h for h in g.found("rash") if re.search(r"/rash_\d+/rash$", h["path"])]
    if strict and len(spots) < 6: g.fail("too little rash")
    # The rash's own drops are named "balm" too: the tool is the one in the front layer.
    tube = [h for h in g.found("balm") if h["path"].endswith("/front/balm")]
    if not tube: g.fail("no balm tube")
    b = Tool(g, centre_of(tube[0]["bounds"]), rot(0, 44, 30))
    g.sounds()
    def balmed(path):  # its drop of balm shows
        return any(d["visible"] for d in g.found("balm") if d["path"] == path[:-len("rash")] + "balm")
    for n, h in enumerate(spots):
        est = centre_of(h["bounds"])
        ok = balmed(h["path"])  # a neighbour's touch may have reached it already
        for dx, dy in ([] if ok else sweep):
            b.aim(est[0] + dx, est[1] + dy)
            if "balm" in g.sounds() and balmed(h["path"]):
                ok = True
                break
        if not ok: g.fail("could not balm %s at %s" % (h["path"], est))
        if n == 2: g.shot("3_balming")
    b.release()
    g.wait(1500)
    g.press_next("the balm")

    # Step 4: the cotton stick rubbed over every dirt patch until it is gone.
    patches = g.names_under("patient", r"stick_wound_\d+")
    if strict and len(patches) < 4: g.fail("missing dirt patches")
    c = Tool(g, g.centre("cotton"), rot(0, -35, -30))
    for n, name in enumerate(patches):
        est = g.centre(name)
        at = None
        for dx, dy in sweep:
            c.aim(est[0] + dx, est[1] + dy)
            if g.alpha(name) < 1:
                at = (est[0] + dx, est[1] + dy)
                break
        if not at: g.fail("could not reach " + name)
        rubs = 1
        while g.alpha(name) > 0 and rubs < 40:
            c.aim(at[0] + (3 if rubs % 2 else -3), at[1])
            rubs += 1
        if g.alpha(name) > 0: g.fail(name + " stayed dirty")
        if n == 1: g.shot("4_rubbing")
    c.release()
    g.wait(1500)
    return len(pulled), len(ticks), len(spots), len(patches)


# --- Stomach -----------------------------------------------------------------------------------

# The foods (tray rows) each kind eats, one list per kind.
EATS = {"cat": [1, 5, 1], "dog": [1, 5, 7], "monkey": [2, 3, 6], "rabbit": [2, 6, 2]}


def stomach_probe(g):
    """The probe taken by its head and held on the belly until the claw crane opens."""
    u = g.found("ultrasound")[0]["bounds"]
    bd = g.found("body")[0]["bounds"]
    grip = (u[0] + 23 + 20, (u[1] + u[3]) / 2)
    belly = ((bd[0] + bd[2]) / 2 + 2, (bd[1] + bd[3]) / 2 - 55 + 50)
    to = (belly[0] + 20, belly[1] - 50)
    g.ask("touch began %g %g" % grip)
    g.move(grip, to)
    g.wait(4100)
    g.ask("touch ended %g %g" % to)
    g.wait(600)
    if not g.visible("stomach_game"): g.fail("no claw crane after the hold")


def claw_aim(g):
    """What the claw crane asks for now: ("done", None) when no candy stands, ("tap", (x, y,
    along)) when the swinging claw's line runs through a candy within reach of its 300 px drop,
    else ("none", None)."""
    a = g.ask("tree stomach_game")
    kids = a.get("children", [])
    candies = [k for k in kids if k["name"].startswith("candy_")]
    if not candies:
        return "done", None
    claw = [k for k in kids if k["name"] == "hook"][0]
    parts = {k["name"]: k for k in claw["children"]}
    pb = parts["pin"]["bounds"]
    px, py = (pb[0] + pb[2]) / 2, (pb[1] + pb[3]) / 2
    rb = parts["rope"]["bounds"]
    # The rope runs from the pin to the hook's pivot: the corner of its box away from the pin.
    ex = rb[0] if abs(rb[2] - px) < abs(rb[0] - px) else rb[2]
    ux, uy = ex - px, rb[3] - py
    n = math.hypot(ux, uy)
    ux, uy = ux / n, uy / n
    for c in candies:
        b = c["bounds"]
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        along = (cx - px) * ux + (cy - py) * uy
        off = abs((cx - px) * uy - (cy - py) * ux)
        if 130 < along < 410 and off < 6:
            return "tap", ((a["bounds"][0] + a["bounds"][2]) / 2, a["bounds"][3] - 60, along)
    return "none", None


def play_claw(g):
    """The claw crane played until every candy is crushed; returns the number of drops."""
    drops = 0
    for poll in range(6000):
        what, at = claw_aim(g)
        if what == "done":
            return drops
        if what == "tap":
            g.ask("touch began %g %g" % at[:2])
            g.ask("touch ended %g %g" % at[:2])
            drops += 1
            if drops == 1 and g.shots:
                # Caught about 25 px before the jaws reach the candy, crushed once back up as far.
                caught = max(0.0, (at[2] - 120 - 25) / 300 * 1000)
                g.wait("%d" % (caught + 60))
                g.shot("2_claw_caught")
                g.wait("%d" % (caught + 150))
                g.shot("2_claw_crush")
            g.wait(2200)
        else:
            g.wait(16)
    g.fail("the claw crane never emptied")


def feed(g, k, mouth):
    """The tray scrolled to food k, which is drawn out and let go on the mouth."""
    for i in range(5): g.tap(*g.centre("button_up"))
    for i in range(3, k): g.tap(*g.centre("button_down"))
    g.wait(50)
    x, y = g.centre(f"menu_item_{k}")
    g.ask(f"touch began {x} {y}")
    g.ask(f"touch moved {x - 15} {y}")
    g.move((x - 15, y), mouth)
    g.ask("touch ended %g %g" % mouth)


def mouth_point(g):
    m = g.found("mouth")[0]["bounds"]
    return ((m[0] + m[2]) / 2, m[1])


def play_stomach(g, kind):
    """The stomach treatment from the probe to the high five (not tapped): the claw crane, a
    food no pet eats, then the three foods of the kind."""
    eats = EATS.get(kind)
    if not eats: g.fail("no food list for " + kind)
    stomach_probe(g)
    play_claw(g)
    g.wait(2900)
    mouth = mouth_point(g)
    feed(g, 4, mouth)
    g.wait(1300)
    for k in eats:
        feed(g, k, mouth)
        g.wait(2000)
    g.wait(300)


def main():
    """The calls of the shell scripts, on the game's named pipes in WORK:
    players.py fall|stomach KIND WORK   the treatment to the high five; prints "ok"
    players.py claw KIND WORK [SHOTS]   the claw crane to its end; prints the drops
    players.py feed K WORK X Y          food k of the tray let go at x y (the mouth)"""
    what = sys.argv[1]
    try:
        if what == "feed":
            g = Game(work=sys.argv[3])
            feed(g, int(sys.argv[2]), (float(sys.argv[4]), float(sys.argv[5])))
            return
        kind, work = sys.argv[2:4]
        g = Game(work=work, shots=sys.argv[4] if len(sys.argv) > 4 else "", who=kind)
        if what == "claw":
            print(play_claw(g))
            return
        if what == "fall":
            play_fall(g)
        else:
            play_stomach(g, kind)
    except Failed as e:
        print("FAIL " + str(e))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
