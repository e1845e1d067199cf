# shellcheck shell=bash
# Plays of the treatments that more than one driver script makes: the ear infection's torch,
# germ hunt and cottons, the throat's germ game, and the high five. Sourced after driver.sh; a
# play reads positions from the running game and fails through `fail`. `label`, when set, names
# the screenshots a play keeps (with SHOTS).

calc() { awk "BEGIN { print $1 }"; }
pycalc() { python3 -c "import math; print($1)"; }
found() { ask "find $1" | jq_ "len(a)"; }
# How many objects of a name lie under a part whose name is in their path.
count() { ask "find $1" | jq_ "len([o for o in a if '$2' in o['path']])"; }

# The high five: the raised paw tapped, and the patient's leave.
hi5() {
    [ "$(visible paw_hi5)" = true ] || fail "no high five"
    tap_on paw_hi5
    ask "wait 3000" >/dev/null
}

# --- Ears ----------------------------------------------------------------------------------------

# The infected ears, read before their germs go (an ear's germs wander about its origin): sets
# ear_sides, ear_x and ear_y.
ears_infected() {
    local side x y
    ear_sides=() ear_x=() ear_y=()
    for side in left right; do
        if [ "$(count infected_ear_$side infected_ear_$side)" -ge 1 ]; then
            read -r x y < <(centre infected_ear_$side)
            ear_sides+=("$side")
            ear_x+=("$x")
            ear_y+=("$y")
        fi
    done
    [ "${#ear_sides[@]}" -ge 1 ] || fail "no infected ear"
}

# The torch is held at its centre; its lamp stands 35 above it, turned by the lean: +45 left of
# the middle $3, -45 right of it. Prints the finger point that puts the lamp on x y.
finger_for_lamp() {
    local mid=$3
    pycalc "(lambda x, y, r: '%g %g' % (x - 35*math.sin(math.radians(r)), y + 35*math.cos(math.radians(r))))($1, $2, 45 if $1 - 24.75 <= $mid else -45)"
}

# The torch taken at $1 $2 and its lamp held on ear $3 (an index into ear_sides) until the hunt
# opens; the finger lifts there.
ears_light() {
    local tx=$1 ty=$2 i=$3 side=${ear_sides[$3]} bx by nx ny mid fx fy d dx dy
    # The middle the torch leans by: halfway between Back and Next (Next is hidden, not gone).
    read -r bx by < <(centre button_back)
    read -r nx ny < <(centre button_next)
    mid=$(calc "($bx+$nx)/2")
    read -r fx fy < <(finger_for_lamp "${ear_x[$i]}" "$(calc "${ear_y[$i]}-15")" "$mid")
    ask "touch began $tx $ty" >/dev/null
    move "$tx" "$ty" "$fx" "$fy"
    ask "wait 200" >/dev/null
    ask "touch moved $fx $fy" >/dev/null
    # The lamp may miss by a few pixels: nudge it about the estimate until it lights.
    for d in "0 0" "0 -10" "0 10" "-10 0" "10 0" "0 -20" "0 20" "-15 -15" "15 15" "-15 15" "15 -15"; do
        [ "$(visible light_on)" = true ] && break
        read -r dx dy <<<"$d"
        ask "touch moved $(calc "$fx+$dx") $(calc "$fy+$dy")" >/dev/null
        ask "wait 16" >/dev/null
    done
    [ "$(visible light_on)" = true ] || fail "the torch did not light the $side ear"
    ask "wait 700" >/dev/null
    shot "${label:-}_1_${side}_lit"
    ask "wait 900" >/dev/null
    [ "$(count germs_game germs_game)" -ge 1 ] || fail "no hunt for the $side ear"
    ask "touch ended $fx $fy" >/dev/null
    ask "wait 600" >/dev/null
    shot "${label:-}_2_${side}_hunt_dark"
}

# The hunt for ear $1: the torch starts at the hunt's centre; each germ: the torch steered onto
# it, then a tap; the hunt is over 1500 ms after the last.
ears_hunt() {
    local side=$1 hx hy n gx gy dist
    read -r hx hy < <(centre germs_game)
    for n in 1 2 3 4 5; do
        read -r gx gy < <(ask "find ear_germ_$n" | jq_ "' '.join('%g' % v for v in [((o['bounds'][0]+o['bounds'][2])/2, (o['bounds'][1]+o['bounds'][3])/2) for o in a if 'germs_game' in o['path']][0])")
        dist=$(pycalc "int(math.hypot($gx-$hx, $gy-$hy)/90*1000)+250")
        ask "touch began $gx $gy" >/dev/null
        ask "wait $dist" >/dev/null
        ask "touch ended $gx $gy" >/dev/null
        [ "$n" = 1 ] && shot "${label:-}_3_${side}_hunt_light"
        ask "tap $gx $gy" >/dev/null
        ask "wait 80" >/dev/null
        [ "$n" = 1 ] && shot "${label:-}_4_${side}_hunt_splash"
        hx=$gx
        hy=$gy
    done
    ask "wait 1500" >/dev/null
    [ "$(count germs_game germs_game)" = 0 ] || fail "the $side hunt did not end"
}

# One cotton per healed ear from the tray, the right ear first: it is the nearer to the tray, and
# a cotton on its way to the left ear would snap into an open right ear it passes.
ears_cottons() {
    local k=0 i side x y
    for ((i = ${#ear_sides[@]} - 1; i >= 0; i--)); do
        side=${ear_sides[$i]}
        k=$((k + 1))
        read -r x y < <(centre menu_item_1)
        ask "touch began $x $y" >/dev/null
        ask "touch moved $(calc "$x-15") $y" >/dev/null
        move "$(calc "$x-15")" "$y" "${ear_x[$i]}" "${ear_y[$i]}"
        ask "touch ended ${ear_x[$i]} ${ear_y[$i]}" >/dev/null
        ask "wait 300" >/dev/null
        [ "$(count cotton_$k infected_ear_$side)" = 1 ] || fail "no cotton in the $side ear"
        shot "${label:-}_6_${side}_cotton"
    done
}

# --- Throat --------------------------------------------------------------------------------------

# The box of the first object of a name outside the magnifier (the patient's own parts).
box_outside() { ask "find $1" | jq_ "' '.join('%g' % v for v in [r for r in a if 'magnifier' not in r['path']][0]['bounds'])"; }

# What the germ game asks for now: "done" once the three patches have faded away, else a germ
# that a tap reaches ("x y": in the air above the tongue, not bursting already and, behind the
# small hanging piece, not under it), else "none".
throat_germ_to_tap() {
    { ask "tree angina"; ask "tree germs_2"; ask "tree germs_1"; ask "find tongue"; ask "find uvula_tongue"; } | python3 -c '
import json, sys
patches, g2, g1, tongue, piece = (json.loads(l) for l in sys.stdin.read().splitlines())
if all(c["alpha"] <= 0 for c in patches["children"]):
    print("done")
    sys.exit(0)
top = tongue[0]["bounds"][1]
p = piece[0]["bounds"]
for layer, behind in ((g2, False), (g1, True)):
    for c in layer.get("children", []):
        b = c.get("bounds")
        if not b or not c["visible"]:
            continue
        if any(k["name"] == "splash" and k["visible"] for k in c.get("children", [])):
            continue
        x, y = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        if y > top - 12:
            continue
        if behind and p[0] - 4 <= x <= p[2] + 4 and p[1] - 4 <= y <= p[3] + 4:
            continue
        print(x, y)
        sys.exit(0)
print("none")
'
}

# The germ game tapped germ by germ until the three patches have faded away; sets taps.
throat_tap_germs() {
    local tries=0 at
    taps=0
    while :; do
        at=$(throat_germ_to_tap)
        [ "$at" = done ] && break
        tries=$((tries + 1))
        [ $tries -lt 600 ] || fail "the patches did not go ($taps taps)"
        if [ "$at" = none ]; then
            ask "wait 250" >/dev/null
            continue
        fi
        ask "tap $at" >/dev/null
        taps=$((taps + 1))
        [ $taps = 8 ] && shot "${label:-}_2_germs_tapped"
    done
    return 0
}
