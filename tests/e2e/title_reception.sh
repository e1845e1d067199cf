#!/usr/bin/env bash
# Title -> reception -> a wrong ailment button (no_no, the head shakes, the scene stays) -> home ->
# title -> Start -> reception with the next patient. Positions are read from the game itself.
set -euo pipefail
bin=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shots=${SHOTS_DIR:-$out}

in="$out/in"; mkfifo "$in"
"$bin" --headless --seed 5 --screen 360x640 --docs "$out/docs" < "$in" > "$out/answers" &
pid=$!
exec 3> "$in"
echo 0 > "$out/n"
ask() {  # one command, its answer (the count lives in a file: answers are read in subshells)
    echo "$1" >&3
    local n=$(( $(cat "$out/n") + 1 ))
    echo $n > "$out/n"
    while [ "$(wc -l < "$out/answers")" -lt "$n" ]; do sleep 0.02; done
    sed -n "${n}p" "$out/answers"
}
centre() {  # the centre of the first object found by name: "x y"
    ask "find $1" | python3 -c 'import json,sys; b=json.load(sys.stdin)[0]["bounds"]; print((b[0]+b[2])/2, (b[1]+b[3])/2)'
}
scene() { ask scene | python3 -c 'import json,sys; print(json.load(sys.stdin)["scene"])'; }
pet_file() { ask "find patient" >/dev/null; ask "tree head" | python3 -c 'import json,sys; print(json.load(sys.stdin)["children"][0]["file"])'; }
fail() { echo "FAIL: $*"; cat "$out/answers" | cut -c1-200; echo quit >&3; wait $pid || true; exit 1; }

ask "wait 1500" >/dev/null
[ "$(scene)" = menu ] || fail "no title"
ask "screenshot $shots/title.png" >/dev/null
read -r sx sy < <(centre button_start)
ask "tap $sx $sy" >/dev/null
ask "wait 1500" >/dev/null
[ "$(scene)" = scene_reception ] || fail "Start did not lead to the reception"
first=$(pet_file)
ask "screenshot $shots/reception.png" >/dev/null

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

read -r hx hy < <(centre button_home)
ask "tap $hx $hy" >/dev/null
ask "wait 1000" >/dev/null
[ "$(scene)" = menu ] || fail "home did not lead to the title"

read -r sx sy < <(centre button_start)
ask "tap $sx $sy" >/dev/null
ask "wait 1500" >/dev/null
[ "$(scene)" = scene_reception ] || fail "Start did not lead back to the reception"
second=$(pet_file)
[ "$first" != "$second" ] || fail "the same pet came twice: $first"

echo quit >&3
wait $pid
echo "title and reception: ok ($first, then $second; $said_no said no)"
