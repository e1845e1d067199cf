#!/usr/bin/env bash
# A whole play of the ears treatment under the headless driver: the title, the reception, an ear
# patient, the torch held lit over each infected ear, the germ hunt per ear (the torch steered to
# each germ, then the germ tapped), a cotton from the tray into each healed ear, the high five and
# back at the reception with a new pet. Played for a patient with one infected ear (either side)
# and for one with both. Positions are read from the running game with `find`.
# $1: the mivoria binary, $2: the build directory; SHOTS=dir keeps a screenshot of every step.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
. "$(dirname "$0")/lib/plays.sh"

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

    ears_infected
    ask "wait 600" >/dev/null
    shot "${label}_0_torch"
    read -r tx ty < <(centre light)
    [ "$(visible light_off)" = true ] || fail "the torch came lit"

    # Step 1: per ear, the lamp held on it, then the hunt.
    local i side
    for i in "${!ear_sides[@]}"; do
        side=${ear_sides[$i]}
        ears_light "$tx" "$ty" "$i"
        ears_hunt "$side"
        [ "$(count ear_germ_1 infected_ear_$side)" = 0 ] || fail "the $side ear still has germs"
        if [ "$(count light light)" -ge 1 ]; then read -r tx ty < <(centre light); fi
    done

    # Step 2: the tray slides in; one cotton per ear, pulled out sideways and dragged in.
    ask "wait 1200" >/dev/null
    [ "$(count light light)" = 0 ] || fail "the torch stayed after the last ear"
    shot "${label}_5_tray"
    ears_cottons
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
    echo "$label: cured, ${ear_sides[*]} ($pet, then $next)"
}

# Seeds whose first patient has an ear infection: both ears, the left one, the right one.
for pair in ${EARS_SEEDS:-both:12 left:19 right:27}; do
    play "${pair##*:}" "${pair%%:*}"
done
echo "ears: ok"
