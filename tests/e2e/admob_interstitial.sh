#!/usr/bin/env bash
# An AdMob interstitial end to end: the real ad core on "play" as a device run, with the built-in
# ad settings (the ad server is out of reach), and a simulated AdMob plug-in. The core starts the
# adapter, whose init reaches the plug-in; the interstitial walk passes the house ads' hook (their
# server is out of reach too) and loads the AdMob hook, the plug-in answers "loaded"; at the first
# "new_patient" of the run the built-in hooks refuse the show, at the next one, once the two
# minutes between ads have passed, the adapter asks the plug-in whether it holds an interstitial
# and shows it; the plug-in reports it opened and closed.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
who=admob_interstitial
plugin=plugin.kavuro.lib_ads.admob

cat >"$work/admob.json" <<'JSON'
{"offers_all": true,
 "functions": {
   "load_interstitial": {"events": [{"name": "AdmobEvent", "provider": "admob", "type": "interstitial",
                                     "status": "loaded", "after_ms": 500}]},
   "is_interstitial_loaded": {"result": true},
   "show_interstitial": {"events": [{"name": "AdmobEvent", "provider": "admob", "type": "interstitial",
                                     "status": "opened", "after_ms": 100},
                                    {"name": "AdmobEvent", "provider": "admob", "type": "interstitial",
                                     "status": "closed", "after_ms": 3000}]}}}
JSON

# The plug-in's calls, by function name, in order.
calls() { ask "plugin calls $plugin" | jq_ "' '.join(c['function'] for c in a)"; }
# AdMob's interstitial events since the last call ("action[:success]" each; the house ads, the
# first hook of the walk, fail their load on a run without a server), and the core's
# interstitialClose ("core-close").
ad_events() {
    ask events | jq_ "' '.join(e['action'] + (':' + str(e['success']).lower() if 'success' in e else '') if e['name'] == 'interstitial_event' else 'core-close' for e in a if (e['name'] == 'interstitial_event' and e['provider'] == 'admob') or e['name'] == 'interstitialClose')"
}

start_game 5 --target play --env device --platform Android --api 30 --docs "$work/docs"
[ "$(ask "plugin install $plugin $work/admob.json")" = '{"ok":true}' ] || fail "plugin install"

# Started a second after loading, the adapter initialises its plug-in; the walk's first preload
# comes some seconds after the settings are applied, and the plug-in answers half a second later.
ask "wait 12000" >/dev/null
[ "$(calls)" = "SetDebugMode init set_test_devices load_interstitial" ] || fail "plug-in calls at 12 s: $(calls)"
init=$(ask "plugin calls $plugin" | jq_ "[c['args'] for c in a if c['function'] == 'init'][0]")
case "$init" in "['ca-app-pub-"*"~"*"', False, False]") ;; *) fail "init arguments $init" ;; esac
[ "$(ad_events)" = "preload:true" ] || fail "no preload answer: $(ad_events)"

# The first new_patient of the run: the built-in hooks do not allow an initial show.
tap_on button_start
ask "wait 2000" >/dev/null
expect_scene scene_reception "after Start"
[ "$(calls)" = "SetDebugMode init set_test_devices load_interstitial" ] || fail "shown at the first patient: $(calls)"

# Two minutes later the title and Start again: the next patient brings the interstitial.
ask "wait 120000" >/dev/null
tap_on button_home
ask "wait 1500" >/dev/null
expect_scene menu "after home"
ask events >/dev/null
tap_on button_start
ask "wait 2000" >/dev/null
expect_scene scene_reception "after the second Start"
last=$(calls)
[ "${last##*load_interstitial }" = "is_interstitial_loaded show_interstitial" ] || fail "no show: $last"
ask "wait 3500" >/dev/null
shown=$(ad_events)
[ "$shown" = "displayed closed core-close" ] || fail "display and close: $shown"
stop_game
echo "admob interstitial: loaded, refused at the first patient, shown at the next"
