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
    python3 - "$bin" "$1" "$2" "$(dirname "$0")/lib" <<'EOF'
import os, sys
bin, kind, seed, lib = sys.argv[1:5]
sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, lib)
from players import Failed, Game, play_fall

g = Game(bin=bin, seed=seed, shots=os.environ.get("FALL_SHOTS", ""), who=kind)
try:
    g.wait(1500)
    g.expect_scene("menu", "title")
    g.tap(*g.centre("button_start"))
    g.wait(2500)
    g.expect_scene("scene_reception", "after Start")
    g.tap(*g.centre("button_fall"))
    g.wait(1600)
    g.expect_scene("scene_fall", "fall button")
    pulled, ticks, spots, patches = play_fall(g, strict=True)
    g.shot("5_hi5")
    if not g.visible("paw_hi5"): g.fail("no high five")
    g.tap(*g.centre("paw_hi5"))
    g.wait(3000)
    g.expect_scene("scene_reception", "after the high five")
    g.wait(1000)
    g.shot("6_next_patient")
    if not g.found("patient"): g.fail("no new patient")
except Failed as e:
    print(f"{kind}: {e}")
    g.shot("failed")
    g.quit()
    sys.exit(1)
g.quit()
print(f"{kind}: cured ({pulled} pulled, {ticks} ticks, {spots} rash, {patches} patches)")
EOF
}

# Seeds whose first patient has had a fall: a cat, a dog, a monkey and a rabbit.
for pair in ${FALL_SEEDS:-cat:7 dog:89 monkey:51 rabbit:10}; do
    play_kind "${pair%%:*}" "${pair##*:}"
done
echo "fall: ok"
