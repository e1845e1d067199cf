#!/usr/bin/env bash
# A whole play of the fever treatment under the headless driver, once per pet kind: the title,
# the reception, a fever patient, every step of the treatment, the high five and back at the
# reception with a new pet. Positions are read from the running game with `find`.
# $1: the mivoria binary, $2: the build directory; SHOTS=dir keeps a screenshot of every step.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"

play_kind() {
    local kind=$1 seed=$2
    who=$kind
    start_game "$seed"
    to_reception
    local pet
    pet=$(ask "find patient" | jq_ "a[0]['path']")
    tap_on button_fever
    ask "wait 1600" >/dev/null
    expect_scene scene_fever "fever button"
    shot "${kind}_0_start"

    # Step 1: the thermometer's point (-18, -42) into the mouth (the mouth hangs from its top edge).
    read -r tx ty < <(centre thermometer)
    read -r mx0 my0 mx1 my1 < <(box mouth)
    local mx my
    mx=$(python3 -c "print(($mx0+$mx1)/2)")
    my=$my0
    press "$tx" "$ty"
    move "$tx" "$ty" "$(python3 -c "print($mx+18)")" "$(python3 -c "print($my+42)")"
    shot "${kind}_1_mouth_open"
    release "$(python3 -c "print($mx+18)")" "$(python3 -c "print($my+42)")"
    ask "wait 2600" >/dev/null
    shot "${kind}_1_gauge"
    ask "wait 400" >/dev/null
    [ "$(visible button_next)" = true ] || fail "no Next after the thermometer"
    tap_on button_next
    ask "wait 1500" >/dev/null

    # Step 2: the ice pack on the forehead, where the fever glows.
    read -r tx ty < <(centre icepack)
    local fx fy
    read -r fx fy < <(centre fever)
    press "$tx" "$ty"
    move "$tx" "$ty" "$fx" "$fy"
    release "$fx" "$fy"
    ask "wait 2200" >/dev/null
    shot "${kind}_2_cooling"
    ask "wait 1000" >/dev/null
    [ "$(visible button_next)" = true ] || fail "no Next after the ice pack"
    shot "${kind}_2_done"
    tap_on button_next
    ask "wait 1500" >/dev/null

    # Step 3: three drops in each eye; the bottle hangs from its top edge, taken 40 below it.
    read -r bx0 by0 bx1 by1 < <(box eyedrops)
    local ox oy
    ox=$(python3 -c "print(($bx0+$bx1)/2)")
    oy=$by0
    press "$ox" "$(python3 -c "print($oy+40)")"
    local lx ly rx ry
    read -r lx ly < <(centre eye_left)
    read -r rx ry < <(centre eye_right)
    move "$ox" "$(python3 -c "print($oy+40)")" "$lx" "$(python3 -c "print($ly-15+40)")"
    ask "wait 1000" >/dev/null
    shot "${kind}_3_drops_left"
    ask "wait 1100" >/dev/null
    move "$lx" "$(python3 -c "print($ly-15+40)")" "$rx" "$(python3 -c "print($ry-15+40)")"
    ask "wait 2100" >/dev/null
    shot "${kind}_3_drops_right"
    release "$rx" "$(python3 -c "print($ry-15+40)")"
    ask "wait 1000" >/dev/null
    [ "$(visible button_next)" = true ] || fail "no Next after the eye drops"
    tap_on button_next
    ask "wait 1000" >/dev/null
    shot "${kind}_4_shelf"

    # Step 4: a syrup from the shelf, then the spoon's point (-50, -5) just below the mouth.
    tap_on syrup_3
    ask "wait 1800" >/dev/null
    read -r sx sy < <(box spoon | python3 -c "import sys; v=list(map(float,sys.stdin.read().split())); print((v[0]+v[2])/2, (v[1]+v[3])/2)")
    local gx gy
    gx=$(python3 -c "print($mx+50)")
    gy=$(python3 -c "print($my+10+8+5)")
    press "$sx" "$sy"
    move "$sx" "$sy" "$gx" "$gy"
    ask "wait 500" >/dev/null
    shot "${kind}_4_drinking"
    ask "wait 800" >/dev/null
    release "$gx" "$gy"
    ask "wait 1500" >/dev/null
    shot "${kind}_5_hi5"
    [ "$(visible paw_hi5)" = true ] || fail "no high five"
    tap_on paw_hi5
    ask "wait 3000" >/dev/null
    expect_scene scene_reception "after the high five"
    ask "wait 1000" >/dev/null
    shot "${kind}_6_next_patient"
    [ "$(ask "find patient" | jq_ "len(a)")" -ge 1 ] || fail "no new patient"
    stop_game
    echo "$kind: cured ($pet)"
}

# Seeds whose first patient is a fever patient: a cat, a dog, a monkey and a rabbit.
for pair in ${FEVER_SEEDS:-cat:5 dog:2 monkey:3 rabbit:8}; do
    play_kind "${pair%%:*}" "${pair##*:}"
done
echo "fever: ok"
