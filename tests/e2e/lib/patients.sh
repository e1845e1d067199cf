# shellcheck shell=bash
# One patient at the reception played to its high five, as the ten-patient script plays it: every
# ailment button tried until one leads into a treatment (the wrong ones say no), the treatment
# cured (lib/plays.sh, and lib/players.py for the fall and the stomach, on the same pipes), back
# at the reception with the next patient. Sourced after driver.sh and plays.sh; fails through
# `fail`. Sets `ailment`, the treatment the patient needed, and `pet_kind`.
#
# play_patient [AILMENT...]: with ailments named, only those are cured; the patient of any other
# is taken back to the reception by the treatment's Back button (the sad pet leaves), as a
# player who gives up does.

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
cure_py() { python3 "$(dirname "${BASH_SOURCE[0]}")/players.py" "$1" "$pet_kind" "$work"; }

# The ailment buttons stay where they are: their centres, read at the first patient.
declare -A ailment_at=()

play_patient() {
    local d x y r cure=" ${*:-fever fall ears throat stomach} "
    if [ ${#ailment_at[@]} = 0 ]; then
        for d in fever fall ears throat stomach; do ailment_at[$d]=$(centre "button_$d"); done
    fi
    ask sounds >/dev/null
    ailment=""
    pet_kind=$(ask "tree head" | jq_ "a['children'][0]['file'].split('c_')[1].split('/')[0]")
    for d in fever fall ears throat stomach; do
        read -r x y <<<"${ailment_at[$d]}"
        ask "tap $x $y" >/dev/null
        ask "wait 150" >/dev/null
        if ask sounds | grep -q '"key":"no_no"'; then
            ask "wait 1500" >/dev/null
            continue
        fi
        ask "wait 1500" >/dev/null
        [ "$(scene)" = "scene_$d" ] || fail "button_$d neither said no nor led to scene_$d ($(scene))"
        ailment=$d
        break
    done
    [ -n "$ailment" ] || fail "no button led into a treatment"
    if [[ $cure != *" $ailment "* ]]; then
        ask "wait 1500" >/dev/null
        tap_on button_back
        ask "wait 3500" >/dev/null
        [ "$(scene)" = scene_reception ] || fail "Back did not lead from $ailment to the reception ($(scene))"
        return 0
    fi
    case $ailment in
        fever) cure_fever ;;
        ears) cure_ears ;;
        throat) cure_throat ;;
        fall | stomach)
            r=$(cure_py "$ailment")
            [ "$r" = ok ] || fail "$ailment ($pet_kind): $r"
            hi5
            ;;
    esac
    [ "$(scene)" = scene_reception ] || fail "not back at the reception after $ailment ($(scene))"
}
