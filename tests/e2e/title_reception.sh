#!/usr/bin/env bash
# Title -> reception -> a wrong ailment button (no_no, the head shakes, the scene stays) -> home ->
# title -> Start -> reception with the next patient. Positions are read from the game itself.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
shots=${SHOTS_DIR:-$work}
start_game 5 --docs "$work/docs"

pet_file() { ask "find patient" >/dev/null; ask "tree head" | python3 -c 'import json,sys; print(json.load(sys.stdin)["children"][0]["file"])'; }
fail() { echo "FAIL: $*"; cut -c1-200 "$work/answers"; exit 1; }

ask "wait 1500" >/dev/null
[ "$(scene)" = menu ] || fail "no title"
shot title
tap_on button_start
ask "wait 1500" >/dev/null
[ "$(scene)" = scene_reception ] || fail "Start did not lead to the reception"
first=$(pet_file)
shot reception

# A wrong button: tap ailments until one says no. The right one leads into its treatment; the back
# key brings the reception (and its next patient) back, and the search goes on.
ask sounds >/dev/null
said_no=""
for b in button_fever button_fall button_ears button_throat button_stomach button_fever button_fall; do
    read -r bx by < <(centre $b)
    before=$(ask "find head" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["bounds"])')
    ask "tap $bx $by" >/dev/null
    ask "wait 150" >/dev/null
    if ask sounds | grep -q '"key":"no_no"'; then
        during=$(ask "find head" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["bounds"])')
        said_no=$b
        [ "$before" != "$during" ] || fail "the head did not shake after $b"
        break
    fi
    ask "wait 1500" >/dev/null
    if [ "$(scene)" != scene_reception ]; then
        ask "key q" >/dev/null
        ask "wait 2500" >/dev/null
        [ "$(scene)" = scene_reception ] || fail "the back key did not lead back to the reception"
    fi
done
[ -n "$said_no" ] || fail "no wrong button said no"
ask "wait 1500" >/dev/null
[ "$(scene)" = scene_reception ] || fail "a wrong button left the reception"

tap_on button_home
ask "wait 1000" >/dev/null
[ "$(scene)" = menu ] || fail "home did not lead to the title"

tap_on button_start
ask "wait 1500" >/dev/null
[ "$(scene)" = scene_reception ] || fail "Start did not lead back to the reception"
second=$(pet_file)
[ "$first" != "$second" ] || fail "the same pet came twice: $first"

stop_game
echo "title and reception: ok ($first, then $second; $said_no said no)"
