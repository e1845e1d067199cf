#!/usr/bin/env bash
# A whole play of the stomach treatment under the headless driver, once per pet kind: the title,
# the reception, a stomach patient, the probe held on the belly, the claw crane played until every
# candy is crushed, a refused food, the three foods the kind eats, the high five and back at the
# reception with a new pet. Positions are read from the running game with `find` and `tree`.
# $1: the mivoria binary, $2: the build directory; SHOTS=dir keeps a screenshot of every step.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
. "$(dirname "$0")/lib/plays.sh"

# The claw crane played to its end and a food fed, by the python players (lib/players.py) on
# the driver's pipes, opened again by name.
players() { python3 "$(dirname "$0")/lib/players.py" "$@"; }
feed() { players feed "$1" "$work" "$mouth_x" "$mouth_y"; }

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
    drops=$(players claw "$kind" "$work" "$shots") || fail "${drops#FAIL }"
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
    hi5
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
