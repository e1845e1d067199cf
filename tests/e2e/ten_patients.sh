#!/usr/bin/env bash
# Ten patients in a row from a fresh start, on three screen shapes (9:16, 20:9 and 3:4): at the
# reception every ailment button is tried until one leads into a treatment (the wrong ones say
# no), the patient is cured where this script knows the treatment, else the back key leads back
# to the reception and its next patient. Over the ten, every ailment must come twice.
# $1: the mivoria binary, $2: the build directory.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
. "$(dirname "$0")/lib/plays.sh"

fail() {
    echo "FAIL ($shape, patient $n): $*"
    exit 1
}
# --- The treatments, played as their own driver scripts play them (lib/plays.sh, lib/players.py)

cure_fever() {
    fever_cure
    hi5
}

# Ears: per infected ear the torch's lamp held on it, the germ hunt, then a cotton per ear.
cure_ears() {
    local i tx ty
    ears_infected
    ask "wait 600" >/dev/null
    read -r tx ty < <(centre light)
    for i in "${!ear_sides[@]}"; do
        ears_light "$tx" "$ty" "$i"
        ears_hunt "${ear_sides[$i]}"
        if [ "$(count light light)" -ge 1 ]; then read -r tx ty < <(centre light); fi
    done
    ask "wait 1200" >/dev/null
    ears_cottons
    ask "wait 1300" >/dev/null
    hi5
}

# Throat: the magnifier let go on the spot in the mouth, the germ game tapped clear, the spray.
cure_throat() {
    throat_glass_to_spot
    ask "wait 500" >/dev/null
    release "$spot_x" "$spot_y"
    ask "wait 2700" >/dev/null
    [ "$(found germs_game)" = 1 ] || fail "no germ game after the glass"
    throat_tap_germs
    ask "wait 3200" >/dev/null
    throat_spray_to_mouth
    ask "wait 4300" >/dev/null
    release "$spray_x" "$spray_y"
    ask "wait 1300" >/dev/null
    hi5
}

# Fall and stomach: played by the python players on the same pipes.
cure_py() { python3 "$(dirname "$0")/lib/players.py" "$1" "$pet_kind" "$work"; }

play_shape() {
    shape=$1
    local size=$2 seed=$3 d b x y got
    n=0
    # Named pipes, so the python players can open them again by name.
    rm -f "$work/in" "$work/out"
    mkfifo "$work/in" "$work/out"
    "$bin" --headless --seed "$seed" --screen "$size" <"$work/in" >"$work/out" 2>/dev/null &
    local pid=$!
    exec 7>"$work/in" 8<"$work/out"
    ask "wait 1500" >/dev/null
    [ "$(scene)" = menu ] || fail "no title"
    read -r x y < <(centre button_start)
    ask "tap $x $y" >/dev/null
    ask "wait 2500" >/dev/null
    [ "$(scene)" = scene_reception ] || fail "Start did not lead to the reception"
    local seen="" cured=0 r
    # The ailment buttons stay where they are: their centres once.
    declare -A at
    for d in fever fall ears throat stomach; do at[$d]=$(centre "button_$d"); done
    for ((n = 1; n <= 10; n++)); do
        ask "wait 1000" >/dev/null
        ask sounds >/dev/null
        got=""
        pet_kind=$(ask "tree head" | jq_ "a['children'][0]['file'].split('c_')[1].split('/')[0]")
        for d in fever fall ears throat stomach; do
            read -r x y <<< "${at[$d]}"
            ask "tap $x $y" >/dev/null
            ask "wait 150" >/dev/null
            if ask sounds | grep -q '"key":"no_no"'; then
                ask "wait 1500" >/dev/null
                continue
            fi
            ask "wait 1500" >/dev/null
            [ "$(scene)" = "scene_$d" ] || fail "button_$d neither said no nor led to scene_$d ($(scene))"
            got=$d
            break
        done
        [ -n "$got" ] || fail "no button led into a treatment"
        seen="$seen $got"
        case $got in
            fever) cure_fever ;;
            ears) cure_ears ;;
            throat) cure_throat ;;
            fall | stomach)
                r=$(cure_py "$got")
                [ "$r" = ok ] || fail "$got ($pet_kind): $r"
                hi5
                ;;
        esac
        cured=$((cured + 1))
        [ "$(scene)" = scene_reception ] || fail "not back at the reception after $got ($(scene))"
    done
    ask "quit" >/dev/null || true
    exec 7>&- 8<&-
    wait "$pid" 2>/dev/null || true
    python3 - "$seen" <<'PY' || fail "the ailments did not come twice each:$seen"
import sys, collections
c = collections.Counter(sys.argv[1].split())
sys.exit(0 if sorted(c) == ["ears", "fall", "fever", "stomach", "throat"] and set(c.values()) == {2} else 1)
PY
    echo "$shape ($size, seed $seed):$seen; all $cured cured"
}

# The three shapes play side by side, each in its own subshell with its own pipes.
status=0
pids=()
for spec in "9:16 360x640 11" "20:9 360x800 12" "3:4 480x640 13"; do
    read -r sh sz sd <<<"$spec"
    tag=${sz}
    ( work="$work/$tag"; mkdir -p "$work"; play_shape "$sh" "$sz" "$sd" ) >"$work/$tag.log" 2>&1 &
    pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
cat "$work"/*.log
[ $status = 0 ] || exit 1
echo "ten patients: ok"
