#!/usr/bin/env bash
# A whole play of the throat treatment under the headless driver, once per pet kind: the title,
# the reception, a sore-throat patient, the magnifier let go on the spot inside the mouth (the
# hold goes on without the finger), the germ game played tap by tap until the three patches are
# gone, the spray in two pieces, the high five and back at the reception with a new pet.
# Positions are read from the running game with `find` and `tree`.
# $1: the mivoria binary, $2: the build directory; SHOTS=dir keeps a screenshot of every step.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
. "$(dirname "$0")/lib/plays.sh"

# The patient's own parts, not the magnifier's copies of them.
box() { box_outside "$1"; }

# Starts the game and goes from the title to the reception; answers whether its first patient is
# a sore-throat patient of the kind, and then leaves the game in the throat treatment. A seed
# that brings another patient is closed again.
open_patient() {
    local seed=$1 pet
    start_game "$seed"
    to_reception
    pet=$(ask "tree head" | jq_ "a['children'][0]['file']")
    case $pet in
        *"c_$kind/"*)
            tap_on button_throat
            ask "wait 2600" >/dev/null
            if [ "$(scene)" = scene_throat ]; then
                first_pet=$pet
                return 0
            fi
            ;;
    esac
    stop_game
    return 1
}

play_kind() {
    kind=$1
    who=$kind
    local seed=$2 tries=0 pet
    # The given seed is tried first; should the reception's draws change, the next ones are.
    until open_patient "$seed"; do
        tries=$((tries + 1))
        [ $tries -lt 60 ] || fail "no sore-throat patient in 60 seeds from $2"
        seed=$((seed + 1))
    done
    pet=$first_pet
    [ "$(visible sad)" = true ] || fail "the patient is not sad"
    shot "${kind}_0_start"

    # Step 1: the glass onto the spot in the mouth.
    throat_glass_to_spot
    [ "$(visible sore_throat_group)" = true ] || fail "no zoom over the mouth"
    shot "${kind}_1_zoom"
    # Let go on the spot: the hold completes without the finger.
    ask "wait 500" >/dev/null
    release "$spot_x" "$spot_y"
    ask "wait 1300" >/dev/null
    [ "$(found germs_game)" = 0 ] || fail "the germ game came before 2000 ms"
    ask "wait 300" >/dev/null
    [ "$(found germs_game)" = 1 ] || fail "no germ game after the hold"
    ask "wait 1200" >/dev/null
    shot "${kind}_2_germs"

    # The germ game: tap germs in the air until the three patches have faded away.
    label=$kind
    throat_tap_germs
    [ $taps -ge 21 ] && [ $taps -le 30 ] || fail "the game took $taps taps"
    ask "wait 1400" >/dev/null
    [ "$(found magnifier)" = 1 ] || fail "the win came before 1500 ms"
    ask "wait 200" >/dev/null
    [ "$(found magnifier)" = 0 ] || fail "the glass stayed after the win"
    ask "wait 600" >/dev/null
    [ "$(found germs_game)" = 0 ] || fail "the germ game did not fade out"
    [ "$(visible normal)" = true ] || fail "the mouth is not normal after the germ game"
    ask "wait 1000" >/dev/null
    shot "${kind}_3_spray"

    # Step 2: the nozzle on the spray point, in two pieces: 1500 ms, away, 2700 ms.
    local tx ty
    throat_spray_to_mouth
    tx=$spray_x
    ty=$spray_y
    ask "wait 1500" >/dev/null
    shot "${kind}_3_spraying"
    move "$tx" "$ty" "$(calc "$tx+40")" "$ty"
    ask "wait 300" >/dev/null
    move "$(calc "$tx+40")" "$ty" "$tx" "$ty"
    ask "wait 2700" >/dev/null
    [ "$(found spray)" -ge 1 ] || fail "the spray left before the lift"
    release "$tx" "$ty"
    [ "$(visible happy)" = true ] || fail "the patient does not smile"
    ask "wait 700" >/dev/null
    [ "$(found spray)" = 0 ] || fail "the spray did not leave"
    ask "wait 600" >/dev/null
    shot "${kind}_4_hi5"
    hi5
    expect_scene scene_reception "after the high five"
    ask "wait 1000" >/dev/null
    shot "${kind}_5_next_patient"
    local next
    next=$(ask "tree head" | jq_ "a['children'][0]['file']")
    [ -n "$next" ] || fail "no new patient"
    stop_game
    echo "$kind: cured ($pet, seed $seed, $taps taps), next $next"
}

# Seeds whose first patient has a sore throat: a cat, a dog, a monkey and a rabbit.
for pair in ${THROAT_SEEDS:-cat:21 dog:26 monkey:23 rabbit:13}; do
    play_kind "${pair%%:*}" "${pair##*:}"
done
echo "throat: ok"
