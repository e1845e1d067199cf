#!/usr/bin/env bash
# Ten patients in a row from a fresh start, on three screen shapes (9:16, 20:9 and 3:4): at the
# reception every ailment button is tried until one leads into a treatment (the wrong ones say
# no), the patient is cured where this script knows the treatment, else the back key leads back
# to the reception and its next patient. Over the ten, every ailment must come twice.
# $1: the mivoria binary, $2: the build directory.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
. "$(dirname "$0")/lib/plays.sh"

fail() {
    echo "FAIL ($shape, patient $n): $*"
    exit 1
}
next() {
    [ "$(visible button_next)" = true ] || fail "no Next after $1"
    read -r x y < <(centre button_next)
    ask "tap $x $y" >/dev/null
}

# The fever treatment: thermometer in the mouth, ice pack on the glow, three drops an eye, a syrup.
cure_fever() {
    local tx ty mx0 my0 mx1 my1 mx my fx fy bx0 by0 bx1 by1 ox oy lx ly rx ry sx sy x y
    read -r tx ty < <(centre thermometer)
    read -r mx0 my0 mx1 my1 < <(box mouth)
    mx=$(calc "($mx0+$mx1)/2"); my=$my0
    press "$tx" "$ty"
    move "$tx" "$ty" "$(calc "$mx+18")" "$(calc "$my+42")"
    release "$(calc "$mx+18")" "$(calc "$my+42")"
    ask "wait 3000" >/dev/null
    next "the thermometer"
    ask "wait 1500" >/dev/null
    read -r tx ty < <(centre icepack)
    read -r fx fy < <(centre fever)
    press "$tx" "$ty"
    move "$tx" "$ty" "$fx" "$fy"
    release "$fx" "$fy"
    ask "wait 3200" >/dev/null
    next "the ice pack"
    ask "wait 1500" >/dev/null
    read -r bx0 by0 bx1 by1 < <(box eyedrops)
    ox=$(calc "($bx0+$bx1)/2"); oy=$(calc "$by0+40")
    read -r lx ly < <(centre eye_left)
    read -r rx ry < <(centre eye_right)
    press "$ox" "$oy"
    move "$ox" "$oy" "$lx" "$(calc "$ly+25")"
    ask "wait 2100" >/dev/null
    move "$lx" "$(calc "$ly+25")" "$rx" "$(calc "$ry+25")"
    ask "wait 2100" >/dev/null
    release "$rx" "$(calc "$ry+25")"
    ask "wait 1000" >/dev/null
    next "the eye drops"
    ask "wait 1000" >/dev/null
    read -r x y < <(centre syrup_3)
    ask "tap $x $y" >/dev/null
    ask "wait 1800" >/dev/null
    read -r sx sy < <(centre spoon)
    press "$sx" "$sy"
    move "$sx" "$sy" "$(calc "$mx+50")" "$(calc "$my+23")"
    ask "wait 1300" >/dev/null
    release "$(calc "$mx+50")" "$(calc "$my+23")"
    ask "wait 1500" >/dev/null
    [ "$(visible paw_hi5)" = true ] || fail "no high five after the fever"
    read -r x y < <(centre paw_hi5)
    ask "tap $x $y" >/dev/null
    ask "wait 3000" >/dev/null
}


# --- The other treatments, played as their own driver scripts play them (lib/plays.sh) -------

# Ears: per infected ear the torch's lamp held on it, the germ hunt, then a cotton per ear.
cure_ears() {
    local i tx ty
    ears_infected
    ask "wait 600" >/dev/null
    read -r tx ty < <(centre light)
    for i in "${!ear_sides[@]}"; do
        ears_light "$tx" "$ty" "$i"
        ears_hunt "${ear_sides[$i]}"
        if [ "$(count light light)" -ge 1 ]; then read -r tx ty < <(centre light); fi
    done
    ask "wait 1200" >/dev/null
    ears_cottons
    ask "wait 1300" >/dev/null
    hi5
}

# Throat: the magnifier let go on the spot in the mouth, the germ game tapped clear, the spray.
cure_throat() {
    local mx0 my0 mx1 my1 mx my gx gy sx sy qx qy px py tx ty
    read -r mx0 my0 mx1 my1 < <(box_outside sad)
    mx=$(calc "($mx0+$mx1)/2"); my=$my0
    read -r gx gy < <(centre glass)
    sx=$(calc "$mx-10"); sy=$(calc "$my+20+17.3205")
    press "$gx" "$gy"
    move "$gx" "$gy" "$sx" "$sy"
    ask "wait 500" >/dev/null
    release "$sx" "$sy"
    ask "wait 2700" >/dev/null
    [ "$(found germs_game)" = 1 ] || fail "no germ game after the glass"
    throat_tap_germs
    ask "wait 3200" >/dev/null
    read -r mx0 my0 mx1 my1 < <(box_outside mouth)
    qx=$(calc "($mx0+$mx1)/2+5"); qy=$(calc "$my0+($my1-$my0)/2")
    read -r px py < <(centre spray)
    tx=$(calc "$qx+39"); ty=$(calc "$qy+24")
    press "$px" "$py"
    move "$px" "$py" "$tx" "$ty"
    ask "wait 4300" >/dev/null
    release "$tx" "$ty"
    ask "wait 1300" >/dev/null
    hi5
}

# Fall and stomach: played by a python program on the same pipes.
cure_py() {
    python3 - "$1" "$pet_kind" "$work" <<'PY'
import json, math, os, re, sys
what, kind, work = sys.argv[1], sys.argv[2], sys.argv[3]
out = open(work + "/in", "w", buffering=1)
inp = open(work + "/out", "r")
def ask(cmd):
    out.write(cmd + "\n"); out.flush()
    return json.loads(inp.readline())
def fail(msg):
    print("FAIL " + msg); sys.exit(1)
def wait(ms): ask(f"wait {ms}")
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
def sounds(): return [s.get("key", "") for s in ask("sounds")["sounds"] if s.get("event") == "play"]
def rot(x, y, deg):
    r = math.radians(deg)
    return (x * math.cos(r) - y * math.sin(r), x * math.sin(r) + y * math.cos(r))
def press_next(why):
    wait(300)
    if not visible("button_next"): fail("no Next after " + why)
    tap(*centre("button_next")); wait(1500)
def names_under(root, pattern):
    res = []
    def walk(node):
        if re.fullmatch(pattern, node.get("name", "")): res.append(node["name"])
        for c in node.get("children", []): walk(c)
    walk(ask("tree " + root))
    return res
def alpha(name):
    t = ask("tree " + name)
    return t.get("alpha", 0) if "error" not in t else 0
def move(a, b):
    for i in range(1, 13):
        ask("touch moved %g %g" % (a[0] + (b[0] - a[0]) * i / 12, a[1] + (b[1] - a[1]) * i / 12)); wait(16)
sweep = [(0, 0)] + [(r * math.cos(math.radians(a)), r * math.sin(math.radians(a))) for r in (5, 10, 15) for a in range(0, 360, 45)]
class Tool:
    def __init__(self, name, origin, point):
        self.name, self.finger, self.point = name, origin, point
        ask(f"touch began {origin[0]} {origin[1]}")
    def aim(self, x, y):
        self.finger = (x - self.point[0], y - self.point[1])
        ask(f"touch moved {self.finger[0]} {self.finger[1]}"); wait(16)
    def release(self): ask(f"touch ended {self.finger[0]} {self.finger[1]}")

def fall():
    wait(700)
    def tweezers_origin():
        b = found("tweezers")[0]["bounds"]
        corners = [rot(x, y, 120) for x in (-31, 9) for y in (-6, 79)]
        return (b[0] - min(c[0] for c in corners), b[1] - min(c[1] for c in corners))
    tip = rot(-13, 73, 120)
    pulled = names_under("patient", r"stick_(branch|thorn)_\d+|caterpillar_\d+")
    for name in pulled:
        if not found(name): continue
        est = centre(name)
        t = Tool("tweezers", tweezers_origin(), tip)
        held = False
        for dx, dy in sweep:
            t.aim(est[0] + dx, est[1] + dy)
            held = any("tweezers" in h["path"] for h in found("item"))
            if held: break
        if not held: fail("could not grip " + name)
        if not names_under("patient", r"stick_(branch|thorn)_\d+|caterpillar_\d+"):
            t.release()
            if not visible("button_next"): fail("no Next at the last release")
            tap(*centre("button_next"))
            break
        pb = found("plate")[0]["bounds"]
        t.aim(pb[2] - 60, (pb[1] + pb[3]) / 2 + 20); t.release(); wait(300)
    wait(1500)
    ticks = names_under("patient", r"tick_\d+")
    s = Tool("spray", centre("spray"), (-25, -49))
    sounds()
    for name in ticks:
        legs = [h for h in found("legs") if f"/{name}/" in h["path"]]
        if not legs: fail("no legs of " + name)
        lx, ly = centre_of(legs[0]["bounds"])
        pumping = False
        for dx, dy in [(0, 0), (-6, 0), (6, 0), (0, -4), (0, 4), (-10, 0), (10, 0)]:
            s.aim(lx + 15 + dx, ly + dy); wait(30)
            if "bug_spray" in sounds(): pumping = True; break
        if not pumping: fail("could not spray " + name)
        wait(2100)
    s.release()
    press_next("the spray")
    spots = [h for h in found("rash") if re.search(r"/rash_\d+/rash$", h["path"])]
    tube = [h for h in found("balm") if h["path"].endswith("/front/balm")]
    if not tube: fail("no balm tube")
    b = Tool("balm", centre_of(tube[0]["bounds"]), rot(0, 44, 30))
    sounds()
    def balmed(path): return any(d["visible"] for d in found("balm") if d["path"] == path[:-len("rash")] + "balm")
    for h in spots:
        est = centre_of(h["bounds"])
        ok = balmed(h["path"])
        for dx, dy in ([] if ok else sweep):
            b.aim(est[0] + dx, est[1] + dy)
            if "balm" in sounds() and balmed(h["path"]): ok = True; break
        if not ok: fail("could not balm " + h["path"])
    b.release(); wait(1500)
    press_next("the balm")
    patches = names_under("patient", r"stick_wound_\d+")
    c = Tool("cotton", centre("cotton"), rot(0, -35, -30))
    for name in patches:
        est = centre(name)
        at = None
        for dx, dy in sweep:
            c.aim(est[0] + dx, est[1] + dy)
            if alpha(name) < 1: at = (est[0] + dx, est[1] + dy); break
        if not at: fail("could not reach " + name)
        rubs = 1
        while alpha(name) > 0 and rubs < 40:
            c.aim(at[0] + (3 if rubs % 2 else -3), at[1]); rubs += 1
        if alpha(name) > 0: fail(name + " stayed dirty")
    c.release(); wait(1500)

def stomach():
    eats = {"cat": [1, 5, 1], "dog": [1, 5, 7], "monkey": [2, 3, 6], "rabbit": [2, 6, 2]}.get(kind)
    if not eats: fail("no food list for " + kind)
    u = found("ultrasound")[0]["bounds"]; bd = found("body")[0]["bounds"]
    g = (u[0] + 23 + 20, (u[1] + u[3]) / 2)
    belly = ((bd[0] + bd[2]) / 2 + 2, (bd[1] + bd[3]) / 2 - 55 + 50)
    w = (belly[0] + 20, belly[1] - 50)
    ask("touch began %g %g" % g); move(g, w); wait(4100); ask("touch ended %g %g" % w); wait(600)
    if not visible("stomach_game"): fail("no claw crane after the hold")
    for poll in range(6000):
        a = ask("tree stomach_game")
        kids = a.get("children", [])
        candies = [k for k in kids if k["name"].startswith("candy_")]
        if not candies: break
        claw = [k for k in kids if k["name"] == "hook"][0]
        parts = {k["name"]: k for k in claw["children"]}
        pb = parts["pin"]["bounds"]; px, py = (pb[0] + pb[2]) / 2, (pb[1] + pb[3]) / 2
        rb = parts["rope"]["bounds"]
        ex = rb[0] if abs(rb[2] - px) < abs(rb[0] - px) else rb[2]
        ux, uy = ex - px, rb[3] - py
        n = math.hypot(ux, uy); ux, uy = ux / n, uy / n
        hit = None
        for c in candies:
            b = c["bounds"]; cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
            along = (cx - px) * ux + (cy - py) * uy
            if 130 < along < 410 and abs((cx - px) * uy - (cy - py) * ux) < 6:
                hit = ((a["bounds"][0] + a["bounds"][2]) / 2, a["bounds"][3] - 60); break
        if hit:
            ask("touch began %g %g" % hit); ask("touch ended %g %g" % hit); wait(2200)
        else:
            wait(16)
    else:
        fail("the claw crane never emptied")
    wait(2900)
    m = found("mouth")[0]["bounds"]
    mouth = ((m[0] + m[2]) / 2, m[1])
    def feed(k):
        for i in range(5): tap(*centre("button_up"))
        for i in range(3, k): tap(*centre("button_down"))
        wait(50)
        x, y = centre(f"menu_item_{k}")
        ask(f"touch began {x} {y}"); ask(f"touch moved {x - 15} {y}")
        move((x - 15, y), mouth); ask("touch ended %g %g" % mouth)
    feed(4); wait(1300)
    for k in eats:
        feed(k); wait(2000)
    wait(300)

{"fall": fall, "stomach": stomach}[what]()
print("ok")
PY
}

play_shape() {
    shape=$1
    local size=$2 seed=$3 d b x y got
    n=0
    # Named pipes, so the python players can open them again by name.
    rm -f "$work/in" "$work/out"
    mkfifo "$work/in" "$work/out"
    "$bin" --headless --seed "$seed" --screen "$size" <"$work/in" >"$work/out" 2>/dev/null &
    local pid=$!
    exec 7>"$work/in" 8<"$work/out"
    ask "wait 1500" >/dev/null
    [ "$(scene)" = menu ] || fail "no title"
    read -r x y < <(centre button_start)
    ask "tap $x $y" >/dev/null
    ask "wait 2500" >/dev/null
    [ "$(scene)" = scene_reception ] || fail "Start did not lead to the reception"
    local seen="" cured=0 r
    # The ailment buttons stay where they are: their centres once.
    declare -A at
    for d in fever fall ears throat stomach; do at[$d]=$(centre "button_$d"); done
    for ((n = 1; n <= 10; n++)); do
        ask "wait 1000" >/dev/null
        ask sounds >/dev/null
        got=""
        pet_kind=$(ask "tree head" | jq_ "a['children'][0]['file'].split('c_')[1].split('/')[0]")
        for d in fever fall ears throat stomach; do
            read -r x y <<< "${at[$d]}"
            ask "tap $x $y" >/dev/null
            ask "wait 150" >/dev/null
            if ask sounds | grep -q '"key":"no_no"'; then
                ask "wait 1500" >/dev/null
                continue
            fi
            ask "wait 1500" >/dev/null
            [ "$(scene)" = "scene_$d" ] || fail "button_$d neither said no nor led to scene_$d ($(scene))"
            got=$d
            break
        done
        [ -n "$got" ] || fail "no button led into a treatment"
        seen="$seen $got"
        case $got in
            fever) cure_fever ;;
            ears) cure_ears ;;
            throat) cure_throat ;;
            fall | stomach)
                r=$(cure_py "$got")
                [ "$r" = ok ] || fail "$got ($pet_kind): $r"
                hi5
                ;;
        esac
        cured=$((cured + 1))
        [ "$(scene)" = scene_reception ] || fail "not back at the reception after $got ($(scene))"
    done
    ask "quit" >/dev/null || true
    exec 7>&- 8<&-
    wait "$pid" 2>/dev/null || true
    python3 - "$seen" <<'PY' || fail "the ailments did not come twice each:$seen"
import sys, collections
c = collections.Counter(sys.argv[1].split())
sys.exit(0 if sorted(c) == ["ears", "fall", "fever", "stomach", "throat"] and set(c.values()) == {2} else 1)
PY
    echo "$shape ($size, seed $seed):$seen; all $cured cured"
}

# The three shapes play side by side, each in its own subshell with its own pipes.
status=0
pids=()
for spec in "9:16 360x640 11" "20:9 360x800 12" "3:4 480x640 13"; do
    read -r sh sz sd <<<"$spec"
    tag=${sz}
    ( work="$work/$tag"; mkdir -p "$work"; play_shape "$sh" "$sz" "$sd" ) >"$work/$tag.log" 2>&1 &
    pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
cat "$work"/*.log
[ $status = 0 ] || exit 1
echo "ten patients: ok"
