// The rewarded-video scheduler: the walk over the video road map (the interstitial walk without
// the house rules and backfill), the show, the readiness check with its per-place day and hour
// caps, and the answers of the adapters. As with interstitials, nothing of a road map is held
// across an adapter call.
#include <algorithm>

#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/lib_ads_v2_schedule.hpp"

namespace lib_ads {

using eng::Value;

namespace {

// Loads, checks and plays rewarded videos, one road map hook at a time. preload_video walks to a
// usable hook, leaves counter on it, notes the provider in listen_to and asks its adapter to load.
// The answer arrives in on_video_event, which marks the hook or arms another walk. show_video
// plays the hook at counter only after such a success, and the later playback events raise
// rewarded_video_event and arm the next load. Show times per place, kept in the data record, feed
// the caps in is_video_ready.
void log(const std::string& m) { utils::debug_log("LIB_ADS_V2", m); }

constexpr long long kDay = 86400, kHour = 3600;

// A rewarded place keeps its show times in the data record under its own name, so a place named
// like one of the record's own keys would overwrite (or append to) that key.
bool reserved_place(const std::string& name) {
    return name == "last_update" || name == "last_suspend" || name == "last_banner_update" || name == "ads_counter";
}

// The place as a key of the data record: a text, and not one of the record's own keys.
std::optional<std::string> place_key(const Value& hook_name) {
    // Without a key the video can still be played, but its time is not stored and no place caps
    // are checked.
    if (!hook_name.is_text()) return std::nullopt;
    const std::string& name = hook_name.as_text();
    if (reserved_place(name)) {
        log("rewarded video place refused, it names a key of the data file: " + name);
        return std::nullopt;
    }
    return name;
}

void send_rewarded(const char* action, bool success) {
    eng::rt().events.dispatch("rewarded_video_event", Value::record({{"action", action}, {"success", success}}));
}

void reload_after_playback() {
    // Also used after a failed preload, where it moves the walk on to the next hook after a short
    // delay.
    if (state().auto_load_video) set_preload_timer(Unit::video, preload_delay(Unit::video));
}

RoadMap* video_map() { return road_map_of(Unit::video); }

// A preload timer that has fired keeps its slot; only a cancel empties it.
bool video_slot_empty() {
    const auto& slots = state().preload_timers;
    auto it = slots.find(Unit::video);
    return it == slots.end() || it->second == 0;
}

}  // namespace

void preload_video() {
    State& s = state();
    // Each turn tries one hook, and whether ads can be served is asked again each time.
    for (int visits = 0;; ++visits) {
        if (!can_serve(Unit::video)) return;
        RoadMap* rm = video_map();
        if (!rm || rm->hooks.empty()) return;
        const int n = int(rm->hooks.size());
        // A bound on the walk, taken from the current map size: with 3 hooks the limit is 64, so
        // the step with visits at 65 stops.
        if (visits > 16 * n + 16) {
            log("video walk stopped: too many steps");
            return;
        }
        // Positions count from 1 and wrap: counter 0 gives 1, and with 3 hooks counter 3 also
        // gives 1.
        int candidate = rm->counter + 1;
        if (candidate > n) candidate = 1;
        if (s.check_allow_video_ads) {
            const bool allowed = s.check_allow_video_ads();
            if (!allowed) {
                log("rewarded videos not allowed now");
                return;
            }
            rm = video_map();  // the game's callback may have changed anything
            if (!rm || rm->hooks.empty()) return;
            if (candidate > int(rm->hooks.size())) candidate = 1;
        }

        // The pass is over when the walk is back where it began: starting at 2 of 3 it tries 2, 3,
        // 1 and ends on meeting 2 again. While mode_skipped is set, each further step comes here
        // to take the next deferred hook.
        if ((rm->starting_id && candidate == *rm->starting_id) || rm->mode_skipped) {
            rm->starting_id.reset();
            if (rm->skipped && !rm->skipped->empty()) {
                rm->mode_skipped = true;
                // Forgotten so that the deferred hooks are not put off again for sharing the
                // provider shown last.
                rm->last_provider_shown.reset();
                candidate = rm->skipped->front();
                rm->skipped->erase(rm->skipped->begin());
                log("Trying skipped hook: " + std::to_string(candidate));
            } else {
                // Must be worked out before the reset, which zeroes the show counts that caps are
                // measured against.
                const bool any_capped = std::any_of(rm->hooks.begin(), rm->hooks.end(), capped);
                log("WARNING: reset video road map");
                reset_road_map(Unit::video);
                // If a cap was in the way, the reset has just lifted it, so a new pass can start
                // almost at once; otherwise nothing would load and the longer wait applies.
                set_preload_timer(Unit::video, any_capped ? preload_delay(Unit::video) : end_of_pass_wait());
                return;
            }
        }

        // Moved before the checks, so a hook that is passed over is not tried again on the next
        // turn.
        rm->counter = candidate;
        if (!rm->starting_id) rm->starting_id = candidate;
        const Value& hook = rm->hooks[size_t(candidate - 1)];
        const std::string p = hook["p"].as_text();
        if (capped(hook)) {
            log("skipping video due to reached CAP for provider: " + p);
            continue;
        }
        if (passes_over(*rm, candidate, hook, "video")) continue;
        // passes_over has ruled out a provider that is not ready, so the record and lib exist. The
        // shared pointer keeps the adapter alive during the call.
        std::shared_ptr<Adapter> lib = provider_record(p)->lib;
        log("stop video preload loop at counter: " + std::to_string(candidate));
        if (hook["ty"].as_text() != "rewarded_video" || !lib->load_rewarded_video) return;
        // Set before the load, since an adapter that answered from inside the call would otherwise
        // have its event ignored as a mismatch.
        rm->listen_to = p;
        const HookCall load = lib->load_rewarded_video;
        const Value arg = hook;
        load(arg);
        return;
    }
}

void show_video(const Value& hook_name) {
    if (const auto r = state().replaced.show_video) return r(hook_name);
    if (!can_serve(Unit::video)) return;
    RoadMap* rm = video_map();
    // Kept because the show may move counter, while count_show must credit the hook that was
    // played. Counter 0 finds no hook and ends the call.
    const int position = rm ? rm->counter : 0;
    const Value* at = hook_at(rm, position);
    if (!at || !(*at)["success"].is_true()) return;
    const Value hook = *at;
    const std::string p = hook["p"].as_text();
    if (!is_provider_ready(p) || hook["ty"].as_text() != "rewarded_video") return;
    const HookCall show = provider_record(p)->lib->show_rewarded_video;
    if (!show) return;

    hide_for_full_screen_ad();
    // Stored before the adapter is called, so the caps count shows that were started, whether or
    // not they were watched to the end.
    if (auto place = place_key(hook_name)) {
        Value times = get_data(*place);
        // A place with no stored list, as on its first show, starts an empty one.
        if (!times.is_list()) times = Value::list();
        times.push(eng::rt().wall_seconds());
        set_data(*place, times);
        save_data();
    }
    show_ad_loading_screen(true);
    show(hook);
    count_show(Unit::video, position, p);
}

// Gives the first obstacle found as the reason. Unless check_only is set, a hook without a video
// may also arm a preload.
VideoReadiness is_video_ready(const Value& hook_name, bool check_only) {
    State& s = state();
    if (const auto& over = s.replaced.is_video_ready) return {over(hook_name), "unknown"};
    VideoReadiness r{false, "unknown"};
    if (!s.initialized)
        r.reason = "not_initialized";
    else if (!s.show_rewarded)
        r.reason = "videos_disabled";

    if (!can_serve(Unit::video)) return {false, "not_initialized"};
    RoadMap* rm = video_map();
    if (!rm) return {false, "bad_video_roadmap"};
    const Value* at = hook_at(rm, rm->counter);
    // The position is part of the reason: with no hook chosen it reads "bad_hook_settings_0".
    if (!at) return {false, "bad_hook_settings_" + std::to_string(rm->counter)};
    const Value hook = *at;
    const std::string p = hook["p"].as_text();
    if (!is_provider_ready(p)) return {false, "bad_provider"};
    if (hook["ty"].as_text() != "rewarded_video") return {false, "bad_type"};
    const auto ready_check = provider_record(p)->lib->is_rewarded_video_ready;
    if (!ready_check) return {false, "missing_check_function"};

    r.ready = ready_check(hook);
    if (!r.ready) {
        r.reason = "no_fill";
        // Armed only into an empty slot, so repeated polling does not keep pushing a pending
        // preload back.
        if (!check_only && s.auto_load_video && video_slot_empty()) set_preload_timer(Unit::video, 1);
        return r;
    }

    auto place = place_key(hook_name);
    // Caps sit in the hook under the place's name, such as "hookname_1": {"shows_per_day": 3}.
    // Without that record the place is unlimited.
    if (!place || !hook[*place].is_record()) return r;
    const auto per_day = number_of(hook[*place]["shows_per_day"]);
    const auto per_hour = number_of(hook[*place]["shows_per_hour"]);
    if (!per_day && !per_hour) return r;
    // A cap of zero or less switches the place off, before any stored times are read.
    if ((per_day && *per_day <= 0) || (per_hour && *per_hour <= 0)) return {false, "hookname_disabled"};

    Value times = get_data(*place);
    if (!times.is_list()) return r;
    const long long now = eng::rt().wall_seconds();
    Value kept = Value::list();
    int day = 0, hour = 0;
    for (const auto& t : times.items()) {
        // Drops entries older than a day, so the stored list does not grow without end.
        if (!t.is_number() || t.as_number() < double(now - kDay)) continue;
        kept.push(t);
        ++day;
        // A show exactly 3600 seconds old no longer counts for the hour, while one exactly 86400
        // seconds old still counts for the day.
        if (t.as_number() > double(now - kHour)) ++hour;
    }
    // The pruned list is saved even for a check_only call.
    set_data(*place, kept);
    save_data();
    // With a cap of 3, two shows in the window leave the place open and the third closes it. When
    // both caps are reached, the hour reason replaces the day reason.
    if (per_day && *per_day <= day) r = {false, "day_cap_reached"};
    if (per_hour && *per_hour <= hour) r = {false, "hour_cap_reached"};
    return r;
}

VideoReadiness check_is_video_ready(const Value& hook_name) { return is_video_ready(hook_name, true); }

void on_video_event(const Value& record) {
    State& s = state();
    auto e = AdEvent::from_value(record);
    if (!e) return;
    switch (e->action) {
        case AdAction::preload: {
            RoadMap* rm = video_map();
            // Only the provider being waited for may answer. listen_to is cleared on a match, so a
            // repeated or late answer is ignored.
            if (!rm || rm->counter == 0 || !rm->listen_to || *rm->listen_to != e->provider) {
                log("video providers dont match, ignoring preload event");
                return;
            }
            rm->listen_to.reset();
            const bool ok = e->success.value_or(false);
            if (rm->counter <= int(rm->hooks.size())) {
                Value& hook = rm->hooks[size_t(rm->counter - 1)];
                hook.set("last_try", eng::rt().wall_seconds());
                // show_video requires this mark before it plays the hook.
                hook.set("success", ok);
            }
            send_rewarded("preload", ok);
            set_preload_timer(Unit::video);
            if (!ok) {
                // After a failure starting_id stays, so the next walk continues the same pass from
                // the following hook. A success ends the pass, and the map is looked up again
                // because the event's listeners may have changed it.
                reload_after_playback();
            } else if (RoadMap* again = video_map()) {
                again->starting_id.reset();
            }
            break;
        }
        case AdAction::playback_ended:
            s.global_last_ad_shown = eng::rt().wall_seconds();
            s.was_tried_before = true;
            // Remembered until the close, so that a rewarded playback is not followed by a second,
            // failed playback_ended.
            s.rewarded_video_success = e->success.value_or(false);
            send_rewarded("playback_ended", s.rewarded_video_success);
            reload_after_playback();
            set_preload_timer(Unit::banner, 1);
            on_ios_ads_event(Value::record({{"mode", true}}));
            break;
        case AdAction::closed:
            // A close with no successful playback before it is reported as a failure, and it arms
            // the video and banner timers itself.
            if (!s.rewarded_video_success) {
                send_rewarded("playback_ended", false);
                reload_after_playback();
                set_preload_timer(Unit::banner, 1);
            }
            s.rewarded_video_success = false;
            on_ios_ads_event(Value::record({{"mode", true}}));
            break;
        case AdAction::displayed:
            on_ios_ads_event(Value::record({{"mode", false}}));
            // Clears the result of an earlier video before this one reports its own.
            s.rewarded_video_success = false;
            log_ads_displayed(*e);
            break;
        default:
            break;
    }
}

}  // namespace lib_ads
