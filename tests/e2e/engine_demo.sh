#!/usr/bin/env bash
# The game under the headless driver: tap, drag, a screenshot, and the answers a script reads.
set -euo pipefail
bin=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
answers=$("$bin" --headless --demo --seed 7 --screen 360x640 <<EOS
wait 500
scene
tap 160 300
drag 100 100 200 200 200
screenshot $out/shot.png
log
bogus
quit
EOS
)
echo "$answers"
[ "$(echo "$answers" | wc -l)" -eq 8 ] || { echo "expected one answer per command"; exit 1; }
echo "$answers" | grep -q '"error":"unknown command bogus"'
[ -s "$out/shot.png" ] || { echo "no screenshot"; exit 1; }
echo "engine demo: ok"
