#!/usr/bin/env bash
# The simulated ad networks of a debug run in the simulator (`--set debug=true --set
# force_simulated_ads=true`), on "play" against the stand-in of the maker's servers: its ad
# settings list "play_button" and "new_patient" with an AdMob hook (s 1) and a house hook. AdMob
# gets a stub, the house ads keep their real module. The stub's interstitial shows at the title's
# "play_button" (the run's first request), holds the back key out while open and closes by its
# close mark; the house ad shows at the next play_button more than 120 s (tba) after that close;
# and a visit whose play_button comes 119 s after the house ad's close is refused there, while
# the reception's "new_patient" a second later gets the stub's ad. Without debug the override
# mode is refused. With SHOTS set, each step's screenshot goes there.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
who=simulated_ads
src=$(cd "$(dirname "$0")/../.." && pwd)
python3 "$src/tools/standin/standin.py" --port 0 >"$work/standin.out" 2>&1 &
standin=$!
trap 'if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; fi; kill $standin 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/standin.out" ] && break; sleep 0.1; done
base=$(head -1 "$work/standin.out" | awk '{print $2}')
[ -n "$base" ] || fail "the stand-in did not start"

start_game 3 --docs "$work/docs" --target play --set debug=true --set force_simulated_ads=true --server "$base"
sim() { ask "ads simulated" | jq_ "$1"; }

# 13 s: AdMob's stub has answered its load; the Start button's play_button shows its ad.
ask "wait 13000" >/dev/null
[ "$(ask ads | jq_ "a['providers_ready']")" = "{'admob': True, 'kavuro': True}" ] || fail "providers"
tap_on button_start
ask "wait 500" >/dev/null
[ "$(sim "[(o['ad_type'], o['provider']) for o in a['open']]")" = "[('interstitial', 'admob')]" ] ||
    fail "no simulated interstitial at play_button"
shot play_button_stub
# The back key does nothing while it is open (the reception stays behind it).
[ "$(ask "key q" | jq_ "a['consumed']")" = True ] || fail "the back key went past the ad"
ask "wait 1000" >/dev/null
expect_scene scene_reception "after the back key over the ad"
[ "$(sim "len(a['open'])")" = 1 ] || fail "the back key closed the ad"
tap_on simulated_ad_close
[ "$(sim "len(a['open'])")" = 0 ] || fail "the close mark did not close the ad"

# More than 120 s later the next play_button shows the house ad of the stand-in.
ask "wait 121000" >/dev/null
ask "key q" >/dev/null
ask "wait 1000" >/dev/null
expect_scene menu "after the back key"
tap_on button_start
ask "wait 1500" >/dev/null
[ "$(visible kavuro_backdrop)" = true ] || fail "no house ad at play_button"
shot play_button_house_ad
ask "wait 120000" >/dev/null
ask "key q" >/dev/null  # the house ad closes by the back key
ask "wait 800" >/dev/null
[ "$(visible kavuro_backdrop)" = false ] || fail "the house ad did not close"
ask "key q" >/dev/null
ask "wait 1500" >/dev/null
expect_scene menu "after the house ad"

# 119 s after that close play_button is refused; new_patient, a second later, is not. The rule
# counts whole wall seconds, so the run first waits for a second to begin: a harmless call of
# the override mode (switching off what is not on) logs a line stamped with the wall second.
closed=$(ask ads | jq_ "a['scheduling']['last_ad_shown']")
stamp() {
    ask log >/dev/null
    ask "ads simulated load false false" >/dev/null
    ask log | jq_ "[int(l.split('(')[1].split(')')[0]) for l in a if l.startswith('SIMULATED_ADS')][-1]"
}
first=$(stamp)
now=$first
while [ "$now" = "$first" ]; do
    ask "wait 50" >/dev/null
    now=$(stamp)
done
ask "wait $(((closed + 119 - now) * 1000 + 100))" >/dev/null
ask log >/dev/null
tap_on button_start
ask "wait 2000" >/dev/null
expect_scene scene_reception "after Start"
[ "$(sim "[(o['ad_type'], o['provider']) for o in a['open']]")" = "[('interstitial', 'admob')]" ] ||
    fail "no simulated interstitial at new_patient"
[ "$(ask log | jq_ "len([l for l in a if 'too small GLOBAL time difference: 119' in l])")" = 1 ] ||
    fail "play_button was not the refused request"
shot new_patient_stub
tap_on simulated_ad_close
[ "$(sim "len(a['open'])")" = 0 ] || fail "the close mark did not close the second ad"
stop_game

# Outside debug the override mode is refused.
start_game 3 --docs "$work/docs2" --target play
[ "$(ask "ads simulated load true true" | jq_ "a['result']")" = False ] || fail "the override mode was not refused"
[ "$(ask log | jq_ "'SIMULATED ADS NOT ALLOWED IN PRODUCTION MODE' in a")" = True ] || fail "no refusal printed"
stop_game
echo "simulated_ads: ok"
