#!/usr/bin/env bash
# The interstitial cycle of the built-in ad settings through the game itself, on a device run of
# "play" with two scripted networks (the house ads and AdMob, each loading in 500 ms and closing
# a shown ad 3 s later). The settings request fails at once (nothing listens on the server's
# port), so the built-in document is applied when the core starts at 1.25 s: the adapters start
# at 1.25 s and 2.25 s and the walk first runs 8 s later, at 9.25 s, loading the house ad.
# The title's "play_button" is no place of the document; the reception's "new_patient" is: its
# first request of the run is refused (the house hook may not take it), and a visit 120 s after
# the start shows the house ad; one second after it closes, AdMob is loaded.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
who=ad_interstitials
start_game 5 --docs "$work/docs" --target play --env device --platform Android --api 30 \
    --server http://127.0.0.1:1

cat >"$work/net.json" <<'EOF'
{"offers": ["init", "load_interstitial", "show_interstitial"],
 "load_interstitial": [{"action": "preload", "success": true, "delay": 500}],
 "show_interstitial": [{"action": "displayed", "inside": true}, {"action": "closed", "delay": 3000}]}
EOF
for a in kavuro admob; do
    [ "$(ask "adapter install $a $work/net.json")" = '{"ok":true}' ] || fail "adapter install $a"
done

calls() { ask "adapter calls $1" | jq_ "len([c for c in a if c['member'] == '$2'])"; }
walk() { ask ads | jq_ "$1"; }
back_to_title() {
    ask "key back" >/dev/null
    ask "wait 1000" >/dev/null
    expect_scene menu "after the back key"
}

# 4 s: the reception's first patient, before the unit is servable: refused without a trace.
to_reception
[ "$(walk "a['scheduling']['was_tried_before']")" = False ] || fail "a request before the walk counted"
[ "$(calls kavuro load_interstitial)" = 0 ] || fail "a load before 9.25 s"

# 12 s: the house ad is loaded; the next patient's request is the run's first and is refused.
ask "wait 8000" >/dev/null
[ "$(walk "a['scheduling']['walks']['interstitial']['hooks'][0]['success']")" = True ] || fail "house ad not loaded"
back_to_title
to_reception
[ "$(walk "a['scheduling']['was_tried_before']")" = True ] || fail "the reception asked for no interstitial"
[ "$(calls kavuro show_interstitial)" = 0 ] || fail "the first request of the run was shown"

# 125 s: more than 120 s (tba) after the start, the next patient brings the house ad.
ask "wait 107000" >/dev/null
back_to_title
to_reception
[ "$(calls kavuro show_interstitial)" = 1 ] || fail "no house ad at the new patient"
[ "$(calls admob load_interstitial)" = 0 ] || fail "AdMob loaded before the close"
ask events >/dev/null
ask "wait 4100" >/dev/null
[ "$(ask events | jq_ "len([e for e in a if e.get('name') == 'interstitialClose'])")" = 1 ] || fail "no interstitialClose"
[ "$(calls admob load_interstitial)" = 1 ] || fail "AdMob not loaded a second after the close"
[ "$(walk "a['scheduling']['xp_position']")" = 2 ] || fail "xp position"
stop_game
echo "ad_interstitials: ok"
