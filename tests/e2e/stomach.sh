#!/usr/bin/env bash
# A whole play of the stomach treatment under the headless driver, once per pet kind: the title,
# the reception, a stomach patient, the probe held on the belly, the claw crane played until every
# candy is crushed, a refused food, the three foods the kind eats, the high five and back at the
# reception with a new pet. Positions are read from the running game with `find` and `tree`.
# $1: the mivoria binary, $2: the build directory; SHOTS=dir keeps a screenshot of every step.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"

# The claw crane played to its end in one python process on the driver's pipes (opened again by
# name: a child does not get the shell's own descriptors everywhere): it reads the
# tree every frame and taps whenever the swinging claw's line runs through a candy still standing,
# within reach of its 300 px drop. Prints the number of drops, or "stuck".
play_claw() {
    python3 - "$1" <<'PY'
import json, math, os, sys
shots, kind, work = sys.argv[1].split("|")
out = open(work + "/in", "w", buffering=1)
inp = open(work + "/out", "r")
def ask(cmd):
    out.write(cmd + "\n"); out.flush()
    return json.loads(inp.readline())
def aim():
    a = ask("tree stomach_game")
    kids = a.get("children", [])
    candies = [k for k in kids if k["name"].startswith("candy_")]
    if not candies:
        return "done", None
    claw = [k for k in kids if k["name"] == "hook"][0]
    parts = {k["name"]: k for k in claw["children"]}
    pb = parts["pin"]["bounds"]; px, py = (pb[0] + pb[2]) / 2, (pb[1] + pb[3]) / 2
    rb = parts["rope"]["bounds"]
    # The rope runs from the pin to the hook's pivot: the corner of its box away from the pin.
    ex = rb[0] if abs(rb[2] - px) < abs(rb[0] - px) else rb[2]
    ux, uy = ex - px, rb[3] - py
    n = math.hypot(ux, uy); ux, uy = ux / n, uy / n
    for c in candies:
        b = c["bounds"]; cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        along = (cx - px) * ux + (cy - py) * uy
        off = abs((cx - px) * uy - (cy - py) * ux)
        if 130 < along < 410 and off < 6:
            return "tap", ((a["bounds"][0] + a["bounds"][2]) / 2, a["bounds"][3] - 60, along)
    return "none", None
drops = 0
for poll in range(6000):
    what, at = aim()
    if what == "done":
        print(drops); sys.exit()
    if what == "tap":
        ask("touch began %g %g" % at[:2]); ask("touch ended %g %g" % at[:2])
        drops += 1
        if drops == 1 and shots:
            # Caught about 25 px before the jaws reach the candy, crushed once back up as far.
            caught = max(0.0, (at[2] - 120 - 25) / 300 * 1000)
            ask("wait %d" % (caught + 60)); ask("screenshot %s/%s_2_claw_caught.png" % (shots, kind))
            ask("wait %d" % (caught + 150)); ask("screenshot %s/%s_2_claw_crush.png" % (shots, kind))
        ask("wait 2200")
    else:
        ask("wait 16")
print("stuck")
PY
}

# Pulls the food of tray row k out sideways and carries it onto the mouth's point.
feed() {
    local k=$1 i
    for ((i = 0; i < 5; i++)); do
        tap_on button_up
    done
    for ((i = 3; i < k; i++)); do
        tap_on button_down
    done
    ask "wait 50" >/dev/null
    read -r x y < <(centre "menu_item_$k")
    ask "touch began $x $y" >/dev/null
    ask "touch moved $(python3 -c "print($x-15)") $y" >/dev/null
    move "$(python3 -c "print($x-15)")" "$y" "$mouth_x" "$mouth_y"
    ask "touch ended $mouth_x $mouth_y" >/dev/null
}

play_kind() {
    local kind=$1 seed=$2
    shift 2
    local eats=("$@")
    who=$kind
    start_game "$seed"
    to_reception
    local pet
    pet=$(ask "find patient" | jq_ "a[0]['path']")
    ask "find patient" >/dev/null
    local head
    head=$(ask "tree head" | jq_ "a['children'][0]['file']")
    local right=true
    case "$head" in *"c_$kind/"*) ;; *) right=false ;; esac
    if $right; then
        tap_on button_stomach
        ask "wait 2600" >/dev/null
        [ "$(scene)" = scene_stomach ] || right=false
    fi
    if ! $right; then  # not a stomach patient of this kind: the caller tries another seed
        stop_game
        return 2
    fi
    shot "${kind}_0_probe"

    # Step 1: the probe's working point, 50 below its head at the picture's 23rd pixel, onto the
    # belly, 50 below the pet's origin (the body hangs 55 below it, 2 to the left).
    local ux0 uy0 ux1 uy1 bx0 by0 bx1 by1
    read -r ux0 uy0 ux1 uy1 < <(box ultrasound)
    read -r bx0 by0 bx1 by1 < <(box body)
    local gx gy wx wy belly_x belly_y
    gx=$(python3 -c "print($ux0+23+20)")
    gy=$(python3 -c "print(($uy0+$uy1)/2)")
    belly_x=$(python3 -c "print(($bx0+$bx1)/2+2)")
    belly_y=$(python3 -c "print(($by0+$by1)/2-55+50)")
    # The finger keeps its offset (20, -50) from the working point.
    wx=$(python3 -c "print($belly_x+20)")
    wy=$(python3 -c "print($belly_y-50)")
    ask "touch began $gx $gy" >/dev/null
    move "$gx" "$gy" "$wx" "$wy"
    ask "wait 2000" >/dev/null
    shot "${kind}_1_probe_on_belly"
    ask "wait 2100" >/dev/null
    ask "touch ended $wx $wy" >/dev/null
    ask "wait 600" >/dev/null
    [ "$(visible stomach_game)" = true ] || fail "no claw crane after the hold"
    shot "${kind}_2_claw"

    # The claw crane: a tap each time the swinging claw points at a candy.
    local drops
    drops=$(play_claw "$shots|$kind|$work")
    [ "$drops" != stuck ] || fail "the claw crane never emptied"
    ask "wait 1700" >/dev/null
    [ "$(ask "find stomach_game" | jq_ "len(a)")" = 0 ] || fail "the claw crane stayed"
    ask "wait 1200" >/dev/null
    shot "${kind}_3_tray"

    # Step 2: the mouth's point is its top edge's middle.
    local mx0 my0 mx1 my1
    read -r mx0 my0 mx1 my1 < <(box mouth)
    mouth_x=$(python3 -c "print(($mx0+$mx1)/2)")
    mouth_y=$my0
    # Food 4 is nobody's: refused with a head shake, back to the tray.
    feed 4
    ask "wait 300" >/dev/null
    shot "${kind}_4_refused"
    ask "wait 1000" >/dev/null
    local n=0 k
    for k in "${eats[@]}"; do
        feed "$k"
        n=$((n + 1))
        ask "wait 600" >/dev/null
        [ "$n" = 1 ] && shot "${kind}_5_chewing"
        ask "wait 1400" >/dev/null
    done
    ask "wait 300" >/dev/null
    shot "${kind}_6_hi5"
    [ "$(visible paw_hi5)" = true ] || fail "no high five"
    tap_on paw_hi5
    ask "wait 3000" >/dev/null
    expect_scene scene_reception "after the high five"
    ask "wait 1000" >/dev/null
    shot "${kind}_7_next_patient"
    [ "$(ask "find patient" | jq_ "len(a)")" -ge 1 ] || fail "no new patient"
    stop_game
    echo "$kind: cured ($pet, $drops drops)"
}

# Seeds whose first patient has had a stomach ache, tried in turn (and the seeds after them) in
# case a change to the reception's draws moves the patients; then the tray rows each kind eats.
cure() {
    local kind=$1 seeds=$2
    shift 2
    local seed rc
    for seed in $seeds $(seq 100 160); do
        rc=0
        play_kind "$kind" "$seed" "$@" || rc=$?
        [ "$rc" = 0 ] && return 0
        [ "$rc" = 2 ] || exit "$rc"
    done
    echo "$kind: no seed brings a stomach patient"
    exit 1
}
cure cat "47 65 72 78 86" 1 5 1
cure dog "1 38" 1 5 7
cure monkey "14 20 30" 2 3 6
cure rabbit "4 6 15 29" 2 6 2
echo "stomach: ok"
