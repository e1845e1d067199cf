#!/usr/bin/env bash
# A whole play of the fever treatment under the headless driver, once per pet kind: the title,
# the reception, a fever patient, every step of the treatment, the high five and back at the
# reception with a new pet. Positions are read from the running game with `find`.
# $1: the mivoria binary, $2: the build directory; SHOTS=dir keeps a screenshot of every step.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
. "$(dirname "$0")/lib/plays.sh"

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
    label=$kind fever_cure
    hi5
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
