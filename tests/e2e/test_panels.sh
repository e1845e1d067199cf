#!/usr/bin/env bash
# The debug test panels in a debug run on "play" (`--set debug=true --set force_simulated_ads=true`)
# against the stand-in, with the sample test parameters of tests/fixtures: the core's panel
# (its column, "Print roadmap", the keep-hidden switch, a rewarded video of the simulated
# networks with the "Thanks" alert of every panel opened so far), AdMob's, the house ads' and the
# remote configuration's (its local mode asking the stand-in), a screenshot of a panel, and no
# test id anywhere in the log. Outside debug the driver offers no panel. With SHOTS set the
# screenshots go there.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
who=test_panels
src=$(cd "$(dirname "$0")/../.." && pwd)
params="$src/tests/fixtures/ads_test_params.json"
python3 "$src/tools/standin/standin.py" --port 0 >"$work/standin.out" 2>&1 &
standin=$!
trap 'if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; fi; kill $standin 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/standin.out" ] && break; sleep 0.1; done
base=$(head -1 "$work/standin.out" | awk '{print $2}')
[ -n "$base" ] || fail "the stand-in did not start"
hostport=${base#*://}

start_game 5 --docs "$work/docs" --target play --set debug=true --set force_simulated_ads=true --server "$base" \
    --set "ads_test_params=\"$params\"" --set "remote_config_local_host=\"$hostport\""
logs="$work/all.log"
: >"$logs"
keep_log() { ask log | jq_ "'\n'.join(a)" >>"$logs"; }
# Opens a panel and keeps its answer; `at LABEL` then gives that button's centre.
open_panel() {
    panel=$(ask "panel $*")
    echo "$panel" | jq_ "a['buttons']" >/dev/null 2>&1 || fail "panel $*: $panel"
}
labels() { echo "$panel" | jq_ "[b['label'] for b in a['buttons']]"; }
at() { echo "$panel" | jq_ "next('%g %g' % (b['x'], b['y']) for b in a['buttons'] if b['label'] == '$1')"; }
tap_label() {
    local c
    c=$(at "$1" 2>/dev/null) || fail "no button $1 on the panel: $(labels)"
    tap $c
}

ask "wait 13000" >/dev/null
keep_log

# --- The core's panel --------------------------------------------------------------------------
open_panel ads 80 20
# The title has hidden the banner already (a public hide keeps it hidden until the next show).
keep=$(echo "$panel" | jq_ "'true' if any(b['label'] == 'Keep banner hidden true' for b in a['buttons']) else 'false'")
[ "$(labels)" = "['Init', 'Preload interstitial', 'Show interstitial', 'Interstitial BAD HOOK', 'Show banner', \
'Hide banner', 'Show NEXT banner', 'Keep banner hidden $keep', 'Kavuro banner', 'Show Panel', 'Hide Panel', \
'Load video', 'Video not available', 'Is video ready', 'Change scene', 'Reset times', 'Remove ads', \
'Print roadmap', 'Download settings', 'Loading screen']" ] || fail "core panel labels: $(labels)"
[ "$(at Init)" = "80 20" ] && [ "$(at 'Show interstitial')" = "80 80" ] || fail "core panel places"
[ "$(ask 'find test_panel' | jq_ "len(a)")" = 1 ] || fail "no panel on the stage"
shot core_panel
ask "screenshot $work/core_panel.png" >/dev/null
[ -s "$work/core_panel.png" ] || fail "no screenshot of the panel"

tap_label "Print roadmap"
roadmap=$(ask log)
echo "$roadmap" | jq_ "'\n'.join(a)" >>"$logs"
[ "$(echo "$roadmap" | jq_ "any(l.startswith('ROAD MAP:') for l in a)")" = True ] || fail "no road map dump"
tap_label "Interstitial BAD HOOK"
[ "$(ask 'ads simulated' | jq_ "len(a['open'])")" = 0 ] || fail "the bad place showed an ad"

# The keep-hidden switch: the next panel reads the new value.
tap_label "Keep banner hidden $keep"
flipped=$([ "$keep" = true ] && echo false || echo true)
open_panel ads 80 20
[ "$(at "Keep banner hidden $flipped")" = "80 215" ] || fail "keep-hidden not switched: $(labels)"

# A rewarded video of the simulated networks: their override mode makes the video ready.
ask "ads simulated load true true" >/dev/null
ask "wait 2500" >/dev/null  # their load answers after 2 s
open_panel ads 80 20
tap_label "Show video"
ask "wait 500" >/dev/null
[ "$(ask 'ads simulated' | jq_ "[o['ad_type'] for o in a['open']]")" = "['rewarded_video']" ] ||
    fail "Show video showed no simulated rewarded video"
ask "wait 4000" >/dev/null
# Three panels were opened, so three listeners answer the playback's end.
for n in 1 2 3; do
    [ "$(ask alert | jq_ "(a or {}).get('title')")" = Thanks ] || fail "alert $n is not Thanks: $(ask alert)"
    [ "$(ask alert | jq_ "a['message'] + '|' + ','.join(a['buttons'])")" = "Thanks for watching.|No Problem" ] ||
        fail "alert $n text"
    ask "answer 1" >/dev/null
done
[ "$(ask alert)" = null ] || fail "a fourth alert"
keep_log

# --- AdMob's panel (its real adapter, which has no native side here) ----------------------------
open_panel admob 170 0
[ "$(at Init)" = "245 15" ] && [ "$(at 'Ad Inspector')" = "245 490" ] || fail "admob panel places"
tap_label "Interstitial ready"
tap_label "Ad Inspector"
tap_label "Load interstitial"
admob=$(ask log)
echo "$admob" | jq_ "'\n'.join(a)" >>"$logs"
for line in "Generate test buttons" "Interstitial ready: false" "ad inspector not available" "load_interstitial"; do
    [ "$(echo "$admob" | jq_ "any(l.startswith('LIB_ADS_ADMOB (') and l.endswith('): $line') for l in a)")" = True ] ||
        fail "admob line $line"
done
shot admob_panel

# --- The house ads' panel ------------------------------------------------------------------------
open_panel kavuro
[ "$(labels)" = "['Init', 'Load interstitial', 'Show interstitial', 'Interstitial ready']" ] || fail "kavuro labels"
tap_label "Interstitial ready"
[ "$(ask log | tee -a "$work/kavuro.log" | jq_ "any(l.endswith('): interstitial ready: false') for l in a)")" = True ] ||
    fail "kavuro readiness line"

# --- The remote configuration's panel: local mode asks the stand-in ------------------------------
open_panel remote_config 10 10
tap_label "Mode: remote"
open_panel remote_config 10 10  # a new panel has a new object, in "remote" again
[ "$(labels)" = "['Get config', 'Mode: remote']" ] || fail "remote config labels"
tap_label "Mode: remote"
tap_label "Get config"
ask "wait 500" >/dev/null
[ "$(ask requests | jq_ "any(u.startswith('http://$hostport/c/kavuro_rc.php?') for u in a)")" = True ] ||
    fail "local mode did not ask the local server"
keep_log

[ "$(ask 'panel close' | jq_ "a['closed']")" = True ] || fail "panel close"
[ "$(ask 'find test_panel' | jq_ "len(a)")" = 0 ] || fail "the panel stayed"

# No test id of the parameter file ever reached the log.
cat "$work/kavuro.log" >>"$logs"
python3 - "$params" "$logs" <<'PY' || fail "a test id was printed"
import json, sys
ids = set()
def walk(v):
    if isinstance(v, dict):
        for k, x in v.items():
            if k in ("pid", "sid", "app_id", "app_key", "security_token", "app_signature") and isinstance(x, str):
                ids.add(x)
            walk(x)
    elif isinstance(v, list):
        for x in v: walk(x)
walk(json.load(open(sys.argv[1])))
log = open(sys.argv[2]).read()
bad = [i for i in ids if i in log]
if bad: print("printed:", bad[:3]); sys.exit(1)
PY
stop_game

# Outside debug the driver opens no panel.
start_game 5 --docs "$work/docs2" --target play --server "$base" --set "ads_test_params=\"$params\""
[ "$(ask 'panel ads' | jq_ "'error' in a")" = True ] || fail "a panel outside debug"
stop_game
echo "test_panels: ok"
