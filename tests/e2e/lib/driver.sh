# shellcheck shell=bash
# What the driver scripts share: the game under the headless driver on named pipes, one command
# and its one-line JSON answer at a time, and the usual questions about the display tree.
# Sourced by a script run as `script.sh MIVORIA_BINARY BUILD_DIR`; it sets `bin`, `shots` (from
# SHOTS: keep a screenshot of every step there) and `work`, a scratch folder removed at exit.
# `who`, when a script sets it, starts every failure message.
bin=$1
shots=${SHOTS:-}
who=
game=
work=$(mktemp -d)
trap 'if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

# Starts the game on a seed (further options follow it). The pipes have names so that a child
# process can open them again: children here do not get the shell's own descriptors. Command
# substitutions do inherit 7 and 8, so `ask` works inside them.
start_game() {
    local seed=$1
    shift
    rm -f "$work/in" "$work/out"
    mkfifo "$work/in" "$work/out"
    "$bin" --headless --seed "$seed" --screen 360x640 "$@" <"$work/in" >"$work/out" 2>/dev/null &
    game=$!
    exec 7>"$work/in" 8<"$work/out"
}

# Quits the game and waits for it; answers with its exit status.
stop_game() {
    local rc=0
    ask quit >/dev/null || true
    exec 7>&- 8<&-
    wait "$game" || rc=$?
    game=
    return $rc
}

# One command, and its answer on stdout. Every answer is kept in $work/answers too, for a
# failure to show.
ask() {
    echo "$*" >&7
    IFS= read -r answer <&8
    echo "$answer" >>"$work/answers"
    echo "$answer"
}

fail() {
    echo "${who:+$who: }$*"
    exit 1
}

# Reads a field of the driver's JSON answer: a python expression over `a`.
jq_() { python3 -c "import json,sys; a=json.loads(sys.stdin.read()); print($1)"; }

# The centre of the first object of a name: "x y".
centre() { ask "find $1" | jq_ "'%g %g' % ((a[0]['bounds'][0]+a[0]['bounds'][2])/2, (a[0]['bounds'][1]+a[0]['bounds'][3])/2)"; }
# The box of the first object of a name: "x0 y0 x1 y1".
box() { ask "find $1" | jq_ "' '.join('%g' % v for v in a[0]['bounds'])"; }
scene() { ask scene | jq_ "a['scene']"; }
expect_scene() {
    local s
    s=$(scene)
    [ "$s" = "$1" ] || fail "expected scene $1, got $s ($2)"
}
visible() { ask "find $1" | jq_ "str(bool(a) and a[0]['visible']).lower()"; }
shot() { [ -n "$shots" ] && ask "screenshot $shots/$1.png" >/dev/null; return 0; }
tap() { ask "tap $1 $2" >/dev/null; }
tap_on() { tap $(centre "$1"); }  # the centre of the first object of a name

# A finger put down, moved from x y to x y in 12 frame steps, and lifted.
press() { ask "touch began $1 $2" >/dev/null; }
move() {
    local step
    while read -r step; do
        ask "$step" >/dev/null
    done < <(awk -v x0="$1" -v y0="$2" -v x1="$3" -v y1="$4" \
        'BEGIN { for (i = 1; i <= 12; i++) printf "touch moved %.17g %.17g\nwait 16\n", x0+(x1-x0)*i/12, y0+(y1-y0)*i/12 }')
}
release() { ask "touch ended $1 $2" >/dev/null; }

# From the title through Start to the reception.
to_reception() {
    ask "wait 1500" >/dev/null
    expect_scene menu "title"
    tap_on button_start
    ask "wait 2500" >/dev/null
    expect_scene scene_reception "after Start"
}
