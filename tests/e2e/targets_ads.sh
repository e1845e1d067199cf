#!/usr/bin/env bash
# The two store targets with ads, "play" (Android) and "itunes" (iOS), each a device run against
# its own stand-in of the maker's servers, whose ad settings list both places ("play_button",
# "new_patient") with an AdMob hook that may take the run's first request (s 1) before a house
# hook, 120 s between ads (tba). AdMob's plug-in is simulated (a load answers in 500 ms, a shown
# ad closes itself 1.5 s after it opened). One run from a fresh install:
#  - the start: the remote configuration, the privacy banner (closed by its button);
#  - the more-games button and its panel with the stand-in's icons, closed again;
#  - the ad settings fetched (and written to the cache), both adapters started, AdMob loaded;
#  - Start: AdMob at "play_button" (the first request); the house ad loads after its close;
#  - a visit within 120 s: refused at both places, the loaded house ad waits;
#  - past 120 s after the close: the house ad at "play_button", closed by its close area;
#  - ten patients played, the interstitials at "new_patient" as they come (AdMob's, then, after
#    two minutes at the reception, the house ad), each at least 120 s after the close of the one
#    before: the fever, the fall and the stomach cured, the ears and
#    the throat left by the treatment's Back button (their long plays are the ten-patient
#    script's; here they would take the run past its minute);
#  - the reminders scheduled once: at the first patient on "play", at the first patient 180 s
#    into the run on "itunes" (its first-permission delay).
# Then a second run on the same install starts from the cached settings: no settings request,
# the adapters started again, the document's own road map. With SHOTS, screenshots go there.
set -euo pipefail
. "$(dirname "$0")/lib/driver.sh"
. "$(dirname "$0")/lib/plays.sh"
. "$(dirname "$0")/lib/patients.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)
admob=plugin.kavuro.lib_ads.admob
notif=plugin.kavuro.notifications_v2

admob_script=$work/admob.json
cat >"$admob_script" <<'JSON'
{"offers_all": true,
 "functions": {
   "load_interstitial": {"events": [{"name": "AdmobEvent", "provider": "admob", "type": "interstitial",
                                     "status": "loaded", "after_ms": 500}]},
   "is_interstitial_loaded": {"result": true},
   "show_interstitial": {"events": [{"name": "AdmobEvent", "provider": "admob", "type": "interstitial",
                                     "status": "opened", "after_ms": 100},
                                    {"name": "AdmobEvent", "provider": "admob", "type": "interstitial",
                                     "status": "closed", "after_ms": 1600}]}}}
JSON

# --- Helpers over the running game (one target per subshell, its own $work) -----------------------

# The paths of the requests the game sent since the last look, one a line.
sent_paths() { ask requests | jq_ "'\n'.join(__import__('urllib.parse').parse.urlsplit(u).path for u in a)"; }
# How many calls of a function the simulated plug-in $1 has had.
plugin_calls() { ask "plugin calls $1" | jq_ "len([c for c in a if c['function'] == '$2'])"; }
# A field of the ad core's state (a python expression over `a`).
ads_() { ask ads | jq_ "$1"; }
# The stand-in's own log of what reached it: a python expression over `r`, the list of requests.
standin_() {
    python3 -c "import json, sys, urllib.request
r = json.load(urllib.request.urlopen('$base/_standin/requests'))
print($1)"
}
# A tap on the centre of the first object of a name under a part whose name is in its path.
tap_under() {
    local x y
    read -r x y < <(ask "find $1" | jq_ "(lambda b: '%g %g' % ((b[0]+b[2])/2, (b[1]+b[3])/2))([o for o in a if '$2' in o['path']][0]['bounds'])")
    tap "$x" "$y"
}
# The house ad on screen.
house_up() { [ "$(found kavuro_creative)" -ge 1 ]; }
# An interstitial that shows records its place and the second the timing rule let it through;
# its close records the second it went. Checked against the 120 s rule at the end.
shows=()
record_show() { shows+=("$1:$2:$(ads_ "a['scheduling']['last_ad_shown']")"); }
record_close() { closes+=("$(ads_ "a['scheduling']['last_ad_shown']")"); }
closes=()
admob_shown=0

# The house ad closed by its close area, a second after it opened (before that the area waits).
close_house_ad() {
    ask "wait 1000" >/dev/null
    tap_on touch_close
    ask "wait 500" >/dev/null
    house_up && fail "the house ad did not close"
    record_close
}
# AdMob's simulated ad closes itself; the game hears it.
await_admob_close() {
    ask "wait 2000" >/dev/null
    record_close
}
# After something asked for an interstitial at place $1: which one showed, if any.
check_show() {
    local n
    n=$(plugin_calls $admob show_interstitial)
    if [ "$n" != "$admob_shown" ]; then
        admob_shown=$n
        record_show "$1" admob
        await_admob_close
    elif house_up; then
        record_show "$1" kavuro
        shot "${target}_house_ad_$1"
        close_house_ad
    fi
}

# The title's Start, then the reception. Start asks at "play_button" at the end of its bounce;
# the reception asks at "new_patient" once its patient is out, more than a second later.
start_press() {
    tap_on button_start
    ask "wait 500" >/dev/null
    check_show play_button
    ask "wait 2000" >/dev/null
    expect_scene scene_reception "after Start"
}
home() {
    tap_on button_home
    ask "wait 1500" >/dev/null
    expect_scene menu "after home"
}

one_target() {
    target=$1
    platform=$2
    who=$target
    label=$target
    local api=()
    [ "$platform" = Android ] && api=(--api 30)
    python3 "$src/tools/standin/standin.py" --port 0 >"$work/standin.out" 2>&1 &
    standin=$!
    trap 'if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; fi; kill $standin 2>/dev/null || true' EXIT
    for _ in $(seq 50); do [ -s "$work/standin.out" ] && break; sleep 0.1; done
    base=$(head -1 "$work/standin.out" | awk '{print $2}')
    [ -n "$base" ] || fail "the stand-in did not start"
    local run=(--docs "$work/docs" --target "$target" --env device --platform "$platform" "${api[@]}" --server "$base")

    # --- The first run: the start, the privacy banner ----------------------------------------------
    start_game 21 "${run[@]}"
    [ "$(ask "plugin install $admob $admob_script")" = '{"ok":true}' ] || fail "plugin install"
    [ "$target" = play ] && ask "plugin install $notif" >/dev/null
    ask "wait 1500" >/dev/null
    [ "$(visible gdpr_notice)" = true ] || fail "no privacy banner"
    local paths
    paths=$(sent_paths | sort | uniq | tr '\n' ' ')
    [ "$paths" = "/ads/get_settings_v3.php /c/kavuro_rc.php /cooking_games/list.php /get_gdpr_config.php " ] || fail "start requests: $paths"
    [ "$(ask events | jq_ "len([e for e in a if e.get('name') == 'remote_config_event' and e.get('more_kavuro_games') is True])")" = 1 ] ||
        fail "no remote configuration"
    shot "${target}_privacy_banner"
    tap_under close gdpr_notice
    ask "wait 600" >/dev/null
    [ "$(found gdpr_notice)" = 0 ] || fail "the privacy banner did not close"

    # --- The cross-promotion panel --------------------------------------------------------------
    tap_under button interface/crosspromo
    ask "wait 2500" >/dev/null
    [ "$(found crosspromo_panel)" = 1 ] || fail "no cross-promotion panel"
    [ "$(sent_paths | grep -c '^/cooking_games/new_icons/')" = 4 ] || fail "the panel's icons were not fetched"
    [ "$(found icon_4)" -ge 1 ] || fail "no grid in the panel"
    shot "${target}_crosspromo_panel"
    tap_on top_close
    ask "wait 1500" >/dev/null
    [ "$(found crosspromo_panel)" = 0 ] || fail "the panel did not close"

    # --- The ad settings, the adapters, AdMob's load ---------------------------------------------
    ask "wait 9000" >/dev/null
    [ "$(standin_ "len([q for q in r if q['path'] == '/ads/get_settings_v3.php' and q['query'].get('store') == '$target'])")" = 1 ] ||
        fail "no settings request for $target"
    [ "$(jq_ "a['c']" <"$work/docs/lib_ads_settings.json")" = "-- Stand-in --" ] || fail "the settings were not cached"
    [ "$(ads_ "sorted(k for k, v in a['providers_ready'].items() if v)")" = "['admob', 'kavuro']" ] ||
        fail "adapters not started: $(ads_ "a['providers_ready']")"
    [ "$(plugin_calls $admob init)" = 1 ] || fail "AdMob's plug-in was not started"
    [ "$(plugin_calls $admob load_interstitial)" = 1 ] || fail "AdMob did not load"
    [ "$(ads_ "a['road_map']['interstitial']")" = "['admob', 'kavuro']" ] || fail "road map: $(ads_ "a['road_map']")"

    # --- AdMob at "play_button": the run's first request -------------------------------------------
    start_press
    [ "${#shows[@]}" = 1 ] && [ "${shows[0]%%:*}" = play_button ] || fail "no AdMob at play_button: ${shows[*]:-}"
    [ "$(ads_ "a['scheduling']['walks']['interstitial']['hooks'][1].get('success')")" = True ] || fail "the house ad did not load"
    if [ "$target" = play ]; then
        [ "$(plugin_calls $notif schedule_notification)" = 10 ] || fail "no reminders at the first patient"
    else
        [ "$(ask notifications | jq_ "len(a['scheduled'])")" = 0 ] || fail "reminders before 180 s on itunes"
    fi

    # --- Within 120 s: both places refused, the house ad waits ----------------------------------
    ask "wait 30000" >/dev/null
    home
    start_press
    [ "${#shows[@]}" = 1 ] || fail "an interstitial within 120 s: ${shows[*]}"
    [ "$(ads_ "a['scheduling']['walks']['interstitial']['hooks'][1].get('success')")" = True ] || fail "the house ad was lost"

    # --- Past 120 s after the close (about 35 s went by above): the house ad at "play_button" --------
    ask "wait 90000" >/dev/null
    home
    start_press
    [ "${#shows[@]}" = 2 ] && [ "${shows[1]}" = "play_button:kavuro:${shows[1]##*:}" ] || fail "no house ad at play_button: ${shows[*]}"
    # Its creative came from the stand-in, asked for this store.
    [ "$(standin_ "len([q for q in r if q['path'] == '/kavuro_xp.php' and q['query'].get('s') == '$target' and 'o' in q['query']])")" -ge 1 ] ||
        fail "no house-ad creative request for $target"

    # --- Ten patients; the interstitials at "new_patient" as they come ---------------------------
    local n first_sched="" sched cured=0 lingered=""
    for ((n = 1; n <= 10; n++)); do
        ask "wait 1000" >/dev/null
        if [ "$n" -gt 1 ]; then
            check_show new_patient
            # After AdMob's first ad here the child lingers two minutes at the reception, so
            # that the next patient brings the house ad.
            if [ "${shows[-1]}" = "new_patient:admob:${shows[-1]##*:}" ] && ! grep -q new_patient:kavuro <<<"${shows[*]}"; then
                [ "$lingered" ] || ask "wait 121000" >/dev/null
                lingered=1
            fi
        fi
        play_patient fever fall stomach
        case $ailment in fever | fall | stomach) cured=$((cured + 1)) ;; esac
        sched=$(ask notifications | jq_ "[(s['id'], s['at']) for s in a['scheduled']]")
        if [ -z "$first_sched" ] && [ "$sched" != "[]" ]; then first_sched=$sched; fi
        [ -z "$first_sched" ] || [ "$sched" = "$first_sched" ] || fail "the reminders were scheduled again"
    done
    ask "wait 1000" >/dev/null
    check_show new_patient
    printf '%s\n' "${shows[@]}" >"$work/shows"
    grep -q '^new_patient:admob:' "$work/shows" && grep -q '^new_patient:kavuro:' "$work/shows" ||
        fail "not both ads at new_patient: ${shows[*]}"
    # The timing rule: each show at least 120 s after the close of the one before.
    local i
    for ((i = 1; i < ${#shows[@]}; i++)); do
        [ $((${shows[$i]##*:} - ${closes[$((i - 1))]})) -ge 120 ] || fail "a show within 120 s of a close: ${shows[*]} / ${closes[*]}"
    done
    if [ "$target" = play ]; then
        [ "$(plugin_calls $notif schedule_notification)" = 10 ] || fail "the reminders were scheduled again"
    else
        [ "$(ask notifications | jq_ "len(a['scheduled'])")" = 10 ] || fail "no reminders on itunes after 180 s"
    fi
    stop_game

    # --- The second run starts from the cache ----------------------------------------------------
    start_game 22 "${run[@]}"
    ask "plugin install $admob $admob_script" >/dev/null
    ask "wait 12000" >/dev/null
    [ "$(standin_ "len([q for q in r if q['path'] == '/ads/get_settings_v3.php'])")" = 1 ] || fail "the second run asked for the settings"
    [ "$(ads_ "a['road_map']['interstitial']")" = "['admob', 'kavuro']" ] || fail "the second run's road map: $(ads_ "a['road_map']")"
    [ "$(plugin_calls $admob init)" = 1 ] || fail "AdMob's plug-in was not started on the second run"
    [ "$(plugin_calls $admob load_interstitial)" = 1 ] || fail "AdMob did not load on the second run"
    stop_game
    kill $standin 2>/dev/null || true
    echo "$target: ${#shows[@]} interstitials (${shows[*]}), ten patients played, $cured of them cured"
}

status=0
pids=()
for spec in "play Android" "itunes iPhone OS"; do
    read -r t p <<<"$spec"
    (
        work="$work/$t"
        mkdir -p "$work"
        one_target "$t" "$p"
    ) >"$work/$t.log" 2>&1 &
    pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
cat "$work"/*.log
[ $status = 0 ] || exit 1
echo "targets with ads: ok"
