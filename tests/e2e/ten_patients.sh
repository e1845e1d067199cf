#!/usr/bin/env bash
# Ten patients in a row from a fresh start, on three screen shapes (9:16, 20:9 and 3:4): at the
# reception every ailment button is tried until one leads into a treatment (the wrong ones say
# no), the patient is cured where this script knows the treatment, else the back key leads back
# to the reception and its next patient. Over the ten, every ailment must come twice.
# $1: the mivoria binary, $2: the build directory.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
. "$(dirname "$0")/lib/plays.sh"
. "$(dirname "$0")/lib/patients.sh"

fail() {
    echo "FAIL ($shape, patient $n): $*"
    exit 1
}
play_shape() {
    shape=$1
    local size=$2 seed=$3 x y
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
    local seen="" cured=0
    for ((n = 1; n <= 10; n++)); do
        ask "wait 1000" >/dev/null
        play_patient
        seen="$seen $ailment"
        cured=$((cured + 1))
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
