#!/usr/bin/env bash
# A whole play of the ears treatment under the headless driver: the title, the reception, an ear
# patient, the torch held lit over each infected ear, the germ hunt per ear (the torch steered to
# each germ, then the germ tapped), a cotton from the tray into each healed ear, the high five and
# back at the reception with a new pet. Played for a patient with one infected ear (either side)
# and for one with both. Positions are read from the running game with `find`.
# $1: the mivoria binary, $2: the build directory; SHOTS=dir keeps a screenshot of every step.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"

calc() { python3 -c "import math; print($1)"; }
count() { ask "find $1" | jq_ "len([o for o in a if '$2' in o['path']])"; }

# The torch is held at its centre; its lamp stands 35 above it, turned by the lean: +45 left of the
# content's middle, -45 right of it. Prints the finger point that puts the lamp on x y.
finger_for_lamp() {
    local mid=$3
    calc "(lambda x, y, r: '%g %g' % (x - 35*math.sin(math.radians(r)), y + 35*math.cos(math.radians(r))))($1, $2, 45 if $1 - 24.75 <= $mid else -45)"
}

play() {
    local seed=$1 label=$2
    who=$label
    start_game "$seed"
    to_reception
    local pet
    pet=$(ask "tree head" | jq_ "a['children'][0]['file']")
    tap_on button_ears
    ask "wait 1600" >/dev/null
    expect_scene scene_ears "ears button"

    # The infected ears, read before their germs go: an ear's germs wander about its origin.
    local sides=() ex=() ey=() side
    for side in left right; do
        if [ "$(count infected_ear_$side infected_ear_$side)" -ge 1 ]; then
            read -r x y < <(centre infected_ear_$side)
            sides+=("$side")
            ex+=("$x")
            ey+=("$y")
        fi
    done
    [ "${#sides[@]}" -ge 1 ] || fail "no infected ear"
    # The middle the torch leans by: halfway between Back and Next (Next is hidden, not gone).
    local bx by nx ny mid
    read -r bx by < <(centre button_back)
    read -r nx ny < <(centre button_next)
    mid=$(calc "($bx+$nx)/2")
    ask "wait 600" >/dev/null
    shot "${label}_0_torch"
    read -r tx ty < <(centre light)
    [ "$(visible light_off)" = true ] || fail "the torch came lit"

    # Step 1: per ear, the lamp held on it, then the hunt.
    local i
    for i in "${!sides[@]}"; do
        side=${sides[$i]}
        local fx fy
        read -r fx fy < <(finger_for_lamp "${ex[$i]}" "$(calc "${ey[$i]}-15")" "$mid")
        ask "touch began $tx $ty" >/dev/null
        move "$tx" "$ty" "$fx" "$fy"
        ask "wait 200" >/dev/null
        ask "touch moved $fx $fy" >/dev/null
        # The lamp may miss by a few pixels: nudge it about the estimate until it lights.
        for d in "0 0" "0 -10" "0 10" "-10 0" "10 0" "0 -20" "0 20" "-15 -15" "15 15" "-15 15" "15 -15"; do
            [ "$(visible light_on)" = true ] && break
            read -r dx dy <<<"$d"
            ask "touch moved $(calc "$fx+$dx") $(calc "$fy+$dy")" >/dev/null
            ask "wait 16" >/dev/null
        done
        [ "$(visible light_on)" = true ] || fail "the torch did not light the $side ear"
        ask "wait 700" >/dev/null
        shot "${label}_1_${side}_lit"
        ask "wait 900" >/dev/null
        [ "$(count germs_game germs_game)" -ge 1 ] || fail "no hunt for the $side ear"
        ask "touch ended $fx $fy" >/dev/null
        ask "wait 600" >/dev/null
        shot "${label}_2_${side}_hunt_dark"
        # The torch starts at the hunt's centre; each germ: the torch steered onto it, then a tap.
        local hx hy
        read -r hx hy < <(centre germs_game)
        local n gx gy dist
        for n in 1 2 3 4 5; do
            read -r gx gy < <(ask "find ear_germ_$n" | jq_ "' '.join('%g' % v for v in [((o['bounds'][0]+o['bounds'][2])/2, (o['bounds'][1]+o['bounds'][3])/2) for o in a if 'germs_game' in o['path']][0])")
            dist=$(calc "int(math.hypot($gx-$hx, $gy-$hy)/90*1000)+250")
            ask "touch began $gx $gy" >/dev/null
            ask "wait $dist" >/dev/null
            ask "touch ended $gx $gy" >/dev/null
            [ "$n" = 1 ] && shot "${label}_3_${side}_hunt_light"
            ask "tap $gx $gy" >/dev/null
            ask "wait 80" >/dev/null
            [ "$n" = 1 ] && shot "${label}_4_${side}_hunt_splash"
            hx=$gx
            hy=$gy
        done
        ask "wait 1500" >/dev/null
        [ "$(count germs_game germs_game)" = 0 ] || fail "the $side hunt did not end"
        [ "$(count ear_germ_1 infected_ear_$side)" = 0 ] || fail "the $side ear still has germs"
        if [ "$(count light light)" -ge 1 ]; then read -r tx ty < <(centre light); fi
    done

    # Step 2: the tray slides in; one cotton per ear, pulled out sideways and dragged in.
    ask "wait 1200" >/dev/null
    [ "$(count light light)" = 0 ] || fail "the torch stayed after the last ear"
    shot "${label}_5_tray"
    # The right ear first: it is the nearer to the tray, and a cotton on its way to the left ear
    # would snap into an open right ear it passes.
    local k=0
    for ((i = ${#sides[@]} - 1; i >= 0; i--)); do
        side=${sides[$i]}
        k=$((k + 1))
        read -r x y < <(centre menu_item_1)
        ask "touch began $x $y" >/dev/null
        ask "touch moved $(calc "$x-15") $y" >/dev/null
        move "$(calc "$x-15")" "$y" "${ex[$i]}" "${ey[$i]}"
        ask "touch ended ${ex[$i]} ${ey[$i]}" >/dev/null
        ask "wait 300" >/dev/null
        [ "$(count cotton_$k infected_ear_$side)" = 1 ] || fail "no cotton in the $side ear"
        shot "${label}_6_${side}_cotton"
    done
    ask "wait 1300" >/dev/null
    shot "${label}_7_hi5"
    [ "$(visible paw_hi5)" = true ] || fail "no high five"
    [ "$(visible button_next)" = false ] || fail "Next showed"
    tap_on paw_hi5
    ask "wait 3000" >/dev/null
    expect_scene scene_reception "after the high five"
    ask "wait 1000" >/dev/null
    shot "${label}_8_next_patient"
    local next
    next=$(ask "tree head" | jq_ "a['children'][0]['file']")
    [ "$next" != "$pet" ] || fail "no new patient ($pet again)"
    stop_game
    echo "$label: cured, ${sides[*]} ($pet, then $next)"
}

# Seeds whose first patient has an ear infection: both ears, the left one, the right one.
for pair in ${EARS_SEEDS:-both:12 left:19 right:27}; do
    play "${pair##*:}" "${pair%%:*}"
done
echo "ears: ok"
