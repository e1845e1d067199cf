# shellcheck shell=bash
# Plays of the treatments that more than one driver script makes: the fever's four steps, the ear
# infection's torch, germ hunt and cottons, the throat's germ game, and the high five. Sourced
# after driver.sh; a play reads positions from the running game and fails through `fail`.
# `label`, when set, names the screenshots a play keeps (with SHOTS). The fall and stomach plays
# are python (players.py beside this file), run on the same pipes.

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

# Next, which must show after what was just done ($1).
tap_next() {
    [ "$(visible button_next)" = true ] || fail "no Next after $1"
    tap_on button_next
}

# --- Fever ---------------------------------------------------------------------------------------

# The fever treatment from the thermometer to the high five (which it leaves to the caller):
# the thermometer's point (-18, -42) into the mouth (the mouth hangs from its top edge), the ice
# pack on the forehead where the fever glows, three drops in each eye (the bottle hangs from its
# top edge, taken 40 below it), a syrup from the shelf and the spoon's point (-50, -5) just
# below the mouth.
fever_cure() {
    local tx ty mx0 my0 mx1 my1 mx my fx fy bx0 by0 bx1 by1 ox oy lx ly rx ry sx sy gx gy
    read -r tx ty < <(centre thermometer)
    read -r mx0 my0 mx1 my1 < <(box mouth)
    mx=$(calc "($mx0+$mx1)/2")
    my=$my0
    press "$tx" "$ty"
    move "$tx" "$ty" "$(calc "$mx+18")" "$(calc "$my+42")"
    shot "${label:-}_1_mouth_open"
    release "$(calc "$mx+18")" "$(calc "$my+42")"
    ask "wait 2600" >/dev/null
    shot "${label:-}_1_gauge"
    ask "wait 400" >/dev/null
    tap_next "the thermometer"
    ask "wait 1500" >/dev/null

    read -r tx ty < <(centre icepack)
    read -r fx fy < <(centre fever)
    press "$tx" "$ty"
    move "$tx" "$ty" "$fx" "$fy"
    release "$fx" "$fy"
    ask "wait 2200" >/dev/null
    shot "${label:-}_2_cooling"
    ask "wait 1000" >/dev/null
    shot "${label:-}_2_done"
    tap_next "the ice pack"
    ask "wait 1500" >/dev/null

    read -r bx0 by0 bx1 by1 < <(box eyedrops)
    ox=$(calc "($bx0+$bx1)/2")
    oy=$(calc "$by0+40")
    read -r lx ly < <(centre eye_left)
    read -r rx ry < <(centre eye_right)
    press "$ox" "$oy"
    move "$ox" "$oy" "$lx" "$(calc "$ly+25")"
    ask "wait 1000" >/dev/null
    shot "${label:-}_3_drops_left"
    ask "wait 1100" >/dev/null
    move "$lx" "$(calc "$ly+25")" "$rx" "$(calc "$ry+25")"
    ask "wait 2100" >/dev/null
    shot "${label:-}_3_drops_right"
    release "$rx" "$(calc "$ry+25")"
    ask "wait 1000" >/dev/null
    tap_next "the eye drops"
    ask "wait 1000" >/dev/null
    shot "${label:-}_4_shelf"

    tap_on syrup_3
    ask "wait 1800" >/dev/null
    read -r sx sy < <(centre spoon)
    gx=$(calc "$mx+50")
    gy=$(calc "$my+23")
    press "$sx" "$sy"
    move "$sx" "$sy" "$gx" "$gy"
    ask "wait 500" >/dev/null
    shot "${label:-}_4_drinking"
    ask "wait 800" >/dev/null
    release "$gx" "$gy"
    ask "wait 1500" >/dev/null
    shot "${label:-}_5_hi5"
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

# The magnifier taken and its working point (10, -17.32) moved onto the spot 20 px below the
# mouth's top; the finger stays down at spot_x spot_y.
throat_glass_to_spot() {
    local mx0 my0 mx1 my1 mx my gx gy
    read -r mx0 my0 mx1 my1 < <(box_outside sad)
    mx=$(calc "($mx0+$mx1)/2")
    my=$my0
    read -r gx gy < <(centre glass)
    spot_x=$(calc "$mx-10")
    spot_y=$(calc "$my+20+17.3205")
    press "$gx" "$gy"
    move "$gx" "$gy" "$spot_x" "$spot_y"
}

# The spray taken and its nozzle (-39, -24) moved onto the spray point of the mouth; the finger
# stays down at spray_x spray_y.
throat_spray_to_mouth() {
    local mx0 my0 mx1 my1 qx qy px py
    read -r mx0 my0 mx1 my1 < <(box_outside mouth)
    qx=$(calc "($mx0+$mx1)/2+5")
    qy=$(calc "$my0+($my1-$my0)/2")
    read -r px py < <(centre spray)
    spray_x=$(calc "$qx+39")
    spray_y=$(calc "$qy+24")
    press "$px" "$py"
    move "$px" "$py" "$spray_x" "$spray_y"
}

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
