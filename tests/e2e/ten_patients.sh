#!/usr/bin/env bash
# Ten patients in a row from a fresh start, on three screen shapes (9:16, 20:9 and 3:4): at the
# reception every ailment button is tried until one leads into a treatment (the wrong ones say
# no), the patient is cured where this script knows the treatment, else the back key leads back
# to the reception and its next patient. Over the ten, every ailment must come twice.
# $1: the mivoria binary, $2: the build directory.
set -euo pipefail
bin=$1

jq_() { python3 -c "import json,sys; a=json.loads(sys.stdin.read()); print($1)"; }
ask() {
    echo "$*" >&7
    IFS= read -r answer <&8
    echo "$answer"
}
centre() { ask "find $1" | jq_ "'%g %g' % ((a[0]['bounds'][0]+a[0]['bounds'][2])/2, (a[0]['bounds'][1]+a[0]['bounds'][3])/2)"; }
box() { ask "find $1" | jq_ "' '.join('%g' % v for v in a[0]['bounds'])"; }
scene() { ask scene | jq_ "a['scene']"; }
visible() { ask "find $1" | jq_ "str(bool(a) and a[0]['visible']).lower()"; }
calc() { awk "BEGIN { print $1 }"; }
fail() { echo "FAIL ($shape, patient $n): $*"; exit 1; }
press() { ask "touch began $1 $2" >/dev/null; }
move() {  # from x y to x y in 12 steps, a frame each
    local i
    for ((i = 1; i <= 12; i++)); do
        ask "touch moved $(awk "BEGIN { print $1+($3-$1)*$i/12, $2+($4-$2)*$i/12 }")" >/dev/null
        ask "wait 16" >/dev/null
    done
}
release() { ask "touch ended $1 $2" >/dev/null; }
next() {
    [ "$(visible button_next)" = true ] || fail "no Next after $1"
    read -r x y < <(centre button_next)
    ask "tap $x $y" >/dev/null
}

# The fever treatment: thermometer in the mouth, ice pack on the glow, three drops an eye, a syrup.
cure_fever() {
    local tx ty mx0 my0 mx1 my1 mx my fx fy bx0 by0 bx1 by1 ox oy lx ly rx ry sx sy x y
    read -r tx ty < <(centre thermometer)
    read -r mx0 my0 mx1 my1 < <(box mouth)
    mx=$(calc "($mx0+$mx1)/2"); my=$my0
    press "$tx" "$ty"
    move "$tx" "$ty" "$(calc "$mx+18")" "$(calc "$my+42")"
    release "$(calc "$mx+18")" "$(calc "$my+42")"
    ask "wait 3000" >/dev/null
    next "the thermometer"
    ask "wait 1500" >/dev/null
    read -r tx ty < <(centre icepack)
    read -r fx fy < <(centre fever)
    press "$tx" "$ty"
    move "$tx" "$ty" "$fx" "$fy"
    release "$fx" "$fy"
    ask "wait 3200" >/dev/null
    next "the ice pack"
    ask "wait 1500" >/dev/null
    read -r bx0 by0 bx1 by1 < <(box eyedrops)
    ox=$(calc "($bx0+$bx1)/2"); oy=$(calc "$by0+40")
    read -r lx ly < <(centre eye_left)
    read -r rx ry < <(centre eye_right)
    press "$ox" "$oy"
    move "$ox" "$oy" "$lx" "$(calc "$ly+25")"
    ask "wait 2100" >/dev/null
    move "$lx" "$(calc "$ly+25")" "$rx" "$(calc "$ry+25")"
    ask "wait 2100" >/dev/null
    release "$rx" "$(calc "$ry+25")"
    ask "wait 1000" >/dev/null
    next "the eye drops"
    ask "wait 1000" >/dev/null
    read -r x y < <(centre syrup_3)
    ask "tap $x $y" >/dev/null
    ask "wait 1800" >/dev/null
    read -r sx sy < <(centre spoon)
    press "$sx" "$sy"
    move "$sx" "$sy" "$(calc "$mx+50")" "$(calc "$my+23")"
    ask "wait 1300" >/dev/null
    release "$(calc "$mx+50")" "$(calc "$my+23")"
    ask "wait 1500" >/dev/null
    [ "$(visible paw_hi5)" = true ] || fail "no high five after the fever"
    read -r x y < <(centre paw_hi5)
    ask "tap $x $y" >/dev/null
    ask "wait 3000" >/dev/null
}

play_shape() {
    shape=$1
    local size=$2 seed=$3 d b x y got
    n=0
    coproc G { "$bin" --headless --seed "$seed" --screen "$size" 2>/dev/null; }
    exec 7>&"${G[1]}" 8<&"${G[0]}"
    ask "wait 1500" >/dev/null
    [ "$(scene)" = menu ] || fail "no title"
    read -r x y < <(centre button_start)
    ask "tap $x $y" >/dev/null
    ask "wait 2500" >/dev/null
    [ "$(scene)" = scene_reception ] || fail "Start did not lead to the reception"
    local seen="" cured=0 skipped=""
    # The ailment buttons stay where they are: their centres once.
    declare -A at
    for d in fever fall ears throat stomach; do at[$d]=$(centre "button_$d"); done
    for ((n = 1; n <= 10; n++)); do
        ask "wait 1000" >/dev/null
        ask sounds >/dev/null
        got=""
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
        if [ "$got" = fever ]; then
            cure_fever
            cured=$((cured + 1))
        else
            skipped="$skipped $got"
            ask "key q" >/dev/null
            ask "wait 2500" >/dev/null
        fi
        [ "$(scene)" = scene_reception ] || fail "not back at the reception after $got ($(scene))"
    done
    ask "quit" >/dev/null || true
    exec 7>&- 8<&-
    wait "$G_PID" 2>/dev/null || true
    python3 - "$seen" <<'PY' || fail "the ailments did not come twice each:$seen"
import sys, collections
c = collections.Counter(sys.argv[1].split())
sys.exit(0 if sorted(c) == ["ears", "fall", "fever", "stomach", "throat"] and set(c.values()) == {2} else 1)
PY
    echo "$shape ($size, seed $seed):$seen; cured $cured; left with the back key (no play script yet):${skipped:- none}"
}

play_shape 9:16 360x640 11
play_shape 20:9 360x800 12
play_shape 3:4 480x640 13
echo "ten patients: ok"
