// The interstitial scheduler: the walk over the interstitial road map, the timing rule, the show
// at a named place, the answers of the adapters, the milestones of displayed ads and the
// scene-change trigger.
//
// Adapters may answer inside their own load or show call, so a walk can run inside a walk. The
// code therefore never holds a hook, a road map or an iterator across an adapter call: it keeps
// positions and looks the road map up again after every call that leaves the core.
#include <cmath>
#include <cstdlib>

#include "engine/runtime.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/lib_ads_v2_schedule.hpp"

namespace lib_ads {

using eng::Value;

namespace {

void log(const std::string& m) { utils::debug_log("LIB_ADS_V2", m); }

// Adapters answer under this provider name for house ads, and several rules below test for it: the
// xp positions, the milestones and the end of backfill.
constexpr const char* kHouse = "kavuro";

// One threshold of displayed ads. The name serves both as the analytics event and as the key of
// the "already sent" flag in the stored counter, so renaming one would send it again.
struct Milestone {
    const char* name;
    int count;
};
constexpr Milestone kMilestones[] = {{"ads_displayed_01", 1},  {"ads_displayed_05", 5},  {"ads_displayed_10", 10},
                                     {"ads_displayed_20", 20}, {"ads_displayed_30", 30}, {"ads_displayed_40", 40},
                                     {"ads_displayed_50", 50}};

// The xp rules hold in xp counted mode outside backfill.
// How long a load's answer is waited for before a walk may pass over it.
constexpr double kLoadAnswerWaitMs = 30000;

// Backfill switches the rules off without touching the counted mode itself, so house hooks are
// then walked like other hooks until backfill ends.
bool xp_rules() { return state().xp_counted_mode && !state().xp_backfill_mode; }

RoadMap* interstitial_map() { return road_map_of(Unit::interstitial); }

}  // namespace

// --- Shared by both schedulers -------------------------------------------------------------------

RoadMap* road_map_of(Unit unit) {
    // Gives null when the unit has no road map. The pointer leads into shared state, so fetch it
    // again after a call that may rebuild the map.
    auto it = state().road_map.find(unit);
    return it == state().road_map.end() ? nullptr : &it->second;
}

// Positions count from 1, so position 3 is hooks[2]. Position 0 means that no hook is chosen and
// gives null, as does a position past the end or a missing map.
const Value* hook_at(const RoadMap* rm, int position) {
    if (!rm || position < 1 || position > (int)rm->hooks.size()) return nullptr;
    return &rm->hooks[size_t(position - 1)];
}

bool is_house_hook(const Value& hook) { return hook["p"].as_text() == kHouse; }

double cap_of(const Value& hook) {
    // A cap that does not read as a number counts as the default, so a server typo neither
    // stops the hook for ever nor lets it show without limit.
    return number_of(hook["cap"]).value_or(kDefaultCap);
}

double displayed_of(const Value& hook) { return number_of(hook["displayed"]).value_or(0); }

// A cap of 0 bars the hook at once, since 0 displayed is already not below it. With a cap of 3 the
// hook is passed over from the third counted show on.
bool capped(const Value& hook) { return displayed_of(hook) >= cap_of(hook); }

// A failed load blocks its hook for 60 seconds, or 10 in debug. With last_try at 1000 the hook is
// held at 1059 and free at 1060. A hook that last succeeded, or was never tried, is not held.
bool held_by_no_fill(const Value& hook) {
    if (hook["success"].is_true() || !hook.has("last_try")) return false;
    const double wait = frame::debug_on() ? 10 : 60;
    return double(eng::rt().wall_seconds()) - hook["last_try"].as_number() < wait;
}

// Returns true when the walk should move on. The order of the tests matters: a hook held by no
// fill is left before the fpe test, so it does not enter the skipped list and is not tried again
// at the end of the pass.
bool passes_over(RoadMap& rm, int candidate, const Value& hook, const std::string& what) {
    const std::string p = hook["p"].as_text();
    if (held_by_no_fill(hook)) {
        log("skipping " + what + " due to recent no fill: " + p);
        return true;
    }
    // With fpe at 1 a provider is not taken twice in a row. The hook is only postponed: its
    // position goes into skipped, which the walk works through once the pass is complete.
    if (hook["fpe"] == Value(1) && rm.last_provider_shown == p) {
        log("skipping " + what + " due to same last shown provider: " + p);
        if (!rm.skipped) rm.skipped.emplace();
        rm.skipped->push_back(candidate);
        return true;
    }
    if (!is_provider_ready(p)) {
        log("skipping " + what + ", provider not ready: " + p);
        return true;
    }
    return false;
}

// Seconds to rest after a full pass in which no hook was capped, so that a road map without fill
// is not walked without pause.
double end_of_pass_wait() { return frame::setting_true("ironsource_mediation") ? 5 : 45; }

// Seconds until the next walk. A numeric debug parameter wins over the built-in value, which for
// interstitials is 1 and for videos depends on the mediation setting.
double preload_delay(Unit unit) {
    const bool video = unit == Unit::video;
    const double build = video ? (frame::setting_true("ironsource_mediation") ? 2 : 0.1) : 1;
    return number_of(state().debug_params[video ? "video_preload_delay" : "interstitial_preload_delay"])
        .value_or(build);
}

// Books a show on the hook at the given position. The position comes from the caller because the
// adapter may have moved the counter during its show call.
void count_show(Unit unit, int position, const std::string& provider) {
    RoadMap* rm = road_map_of(unit);
    if (!rm) return;
    rm->last_provider_shown = provider;
    // Outside the skipped round the postponed positions are dropped, because the last shown
    // provider they were judged against has changed. During that round the rest of the list is
    // kept so that it can be finished.
    if (!rm->mode_skipped) rm->skipped.reset();
    if (position >= 1 && position <= (int)rm->hooks.size()) {
        Value& hook = rm->hooks[size_t(position - 1)];
        const double shown = displayed_of(hook) + 1;
        hook.set("displayed", shown);
        // Hooks with the same mid share one count. If this hook goes from 2 to 3, the others with
        // its mid are set to 3 whatever they held before. A missing mid or 0 means no sharing.
        const Value mid = hook["mid"];
        if (!mid.is_nil() && mid != Value(0)) {
            for (size_t i = 0; i < rm->hooks.size(); ++i)
                if (int(i) + 1 != position && rm->hooks[i]["mid"] == mid) rm->hooks[i].set("displayed", shown);
        }
    }
    // Position 0 makes the shown hook unavailable for another show, although its success flag
    // stays set, and lets the next walk begin at position 1.
    rm->counter = 0;
}

void hide_for_full_screen_ad() {
    hide_banner(false, true);
    hide_panel(true);
}

// --- Public switches -----------------------------------------------------------------------------

bool ad_unit_enabled(Unit unit) {
    // The rewarded switch keeps videos on when showAds is off, but no other unit. A unit without
    // hooks counts as off, which also keeps set_preload_timer from starting a timer for it.
    const State& s = state();
    const bool on = frame::setting_true("showAds") || (unit == Unit::video && s.show_rewarded);
    auto it = s.road_map.find(unit);
    return on && it != s.road_map.end() && !it->second.hooks.empty();
}

bool ad_unit_enabled(std::string_view unit) {
    // A replacement installed in the state decides alone, before the name is even resolved.
    // Without one, an unknown unit name gives false.
    if (const auto& r = state().replaced.ad_unit_enabled) return r(unit);
    auto u = unit_from_name(unit);
    return u && ad_unit_enabled(*u);
}

void set_xp_counted_mode(const Value& on) { state().xp_counted_mode = on.is_true(); }
bool get_xp_counted_mode() { return state().xp_counted_mode; }
void set_ads_displayed_logging(const Value& on) { state().ads_displayed_logging = on.is_true(); }
bool get_ads_displayed_logging() { return state().ads_displayed_logging; }

bool is_valid_hook_name(const Value& hook_name) {
    return hook_name.is_text() && state().hook_names.count(hook_name.as_text()) != 0;
}

// --- The walk ------------------------------------------------------------------------------------

void disable_xp_backfill_mode() {
    // Clears the displayed counts as well as the xp position, so the xp rules start again from the
    // first position with no hook counted as shown.
    State& s = state();
    if (RoadMap* rm = interstitial_map())
        for (auto& hook : rm->hooks) hook.set("displayed", 0);
    s.xp_position_counter = 0;
    s.xp_backfill_mode = false;
}

// Looks for the next hook worth loading and starts at most one load from its own loop. The answer
// arrives in on_interstitial_event, which stores it on the hook and, after a failure, calls this
// again.
void preload_interstitial() {
    State& s = state();
    // A load still awaited is not walked over: a new load (or a reset) would make its answer
    // come from the wrong provider and be dropped, losing an ad that loaded. Only a load left
    // unanswered for kLoadAnswerWaitMs counts as never answering and is walked on.
    if (const RoadMap* rm = interstitial_map(); rm && rm->listen_to) {
        if (eng::rt().now_ms() - rm->listen_since_ms < kLoadAnswerWaitMs) {
            log("waiting for preload answer from: " + *rm->listen_to);
            return;
        }
        log("no preload answer from " + *rm->listen_to + ", walking on");
    }
    // Each visit either moves the walk on or ends it; the bound only guards against a road map
    // changed under the walk by a callback.
    for (int visits = 0;; ++visits) {
        // Asked on each visit, not just on entry, because the steps below can change the state
        // between visits.
        if (s.interstitials_disabled || !can_serve(Unit::interstitial)) return;
        RoadMap* rm = interstitial_map();
        if (!rm || rm->hooks.empty()) return;
        const int n = int(rm->hooks.size());
        if (visits > 16 * n + 16) {
            log("interstitial walk stopped: too many steps");
            return;
        }

        // The walk is a ring: with 3 hooks and the counter at 3, candidate 4 becomes 1.
        int candidate = rm->counter + 1;
        if (candidate > n) candidate = 1;
        bool at_xp = false;
        if (xp_rules()) {
            // The xp counter is zero-based and positions are one-based: at 2 it points to position
            // 3. If a house hook stands there, the walk jumps to it, whatever the counter says.
            const int xp = s.xp_position_counter + 1;
            if (const Value* h = hook_at(rm, xp); h && is_house_hook(*h)) {
                candidate = xp;
                at_xp = true;
                log("WARNING: found xp position at: " + std::to_string(xp));
            }
        }

        // Coming back to the starting position closes the pass: a walk that starts at 3 of 3
        // visits 3, 1, 2 and ends on meeting 3 again. In the skipped round each visit comes here,
        // since the list sets the order then.
        if ((rm->starting_id && candidate == *rm->starting_id) || rm->mode_skipped) {
            rm->starting_id.reset();
            if (rm->skipped && !rm->skipped->empty()) {
                rm->mode_skipped = true;
                // The postponed hooks were held back by this very value. Left in place, it would
                // make passes_over put them on the list again and the round would not end.
                rm->last_provider_shown.reset();
                candidate = rm->skipped->front();
                rm->skipped->erase(rm->skipped->begin());
                log("Trying skipped hook: " + std::to_string(candidate));
            } else {
                bool any_capped = false;
                for (const auto& hook : rm->hooks)
                    if (capped(hook)) {
                        any_capped = true;
                        break;
                    }
                // The first completed pass without a capped hook turns backfill on, and the xp
                // rules off with it, before the road map is given up. A pass that ends with
                // backfill already on goes to the reset below.
                if (!any_capped && !s.xp_backfill_mode) {
                    log("WARNING: enabling xp backfill mode");
                    s.xp_backfill_mode = true;
                    rm->counter = 0;
                    continue;
                }
                log("WARNING: reset interstitial road map");
                reset_road_map(Unit::interstitial);
                s.xp_position_counter = 0;
                s.xp_backfill_mode = false;
                // The walk ends here and the timer starts the next one. After a pass with a capped
                // hook the usual short delay applies, otherwise the longer rest of
                // end_of_pass_wait.
                set_preload_timer(Unit::interstitial,
                                  any_capped ? preload_delay(Unit::interstitial) : end_of_pass_wait());
                return;
            }
        }

        // The counter is stored before the hook is judged, so each continue below moves on from
        // this position. It also tells the event handler which hook an answer belongs to.
        rm->counter = candidate;
        if (!rm->starting_id) rm->starting_id = candidate;
        const Value& hook = rm->hooks[size_t(candidate - 1)];
        const std::string p = hook["p"].as_text();
        const std::string id = " - hook id: " + std::to_string(candidate);

        if (xp_rules() && !at_xp && is_house_hook(hook)) {
            log("WARNING: skip xp ad on non xp position" + id);
            continue;
        }
        if (capped(hook)) {
            log("skipping interstitial due to reached CAP for provider: " + p);
            // A house hook reached under the xp rules that is used up gives its turn to the next
            // xp position. Counter and start are cleared so that a new pass is measured from
            // there.
            if (xp_rules() && is_house_hook(hook)) {
                s.xp_position_counter += 1;
                rm->counter = 0;
                rm->starting_id.reset();
            }
            continue;
        }
        if (passes_over(*rm, candidate, hook, "interstitial")) continue;

        const std::string ty = hook["ty"].as_text();
        // This shared pointer keeps the adapter alive during its load call, even if an inline
        // answer leads to the provider records being rebuilt.
        std::shared_ptr<Adapter> lib = provider_record(p)->lib;
        HookCall load = ty == "interstitial_video" ? lib->load_video
                        : ty == "interstitial"     ? lib->load_interstitial
                                                   : HookCall();
        log("stop preload loop at counter: " + std::to_string(candidate));
        if (!load) return;
        // Set before the call, since an adapter may answer inside load. Set afterwards, such an
        // answer would be ignored as unexpected, and the walk would then wait for one that had
        // already come.
        rm->listen_to = p;
        rm->listen_since_ms = eng::rt().now_ms();
        const Value arg = hook;  // the adapter may answer (and walk on) before this call returns
        load(arg);
        return;
    }
}

// --- Timing rule and show ------------------------------------------------------------------------

bool should_show_interstitial(const Value& hook) {
    State& s = state();
    const long long now = eng::rt().wall_seconds();
    bool allowed;
    // The first question of a run is decided by the hook's s alone, without looking at the time.
    // It counts as tried even when refused, so from the second question on the gap decides.
    if (!s.was_tried_before) {
        allowed = number_of(hook["s"]) == 1.0;
        if (!allowed) log("initial show is false, dont allow ad");
    } else {
        // The absolute value keeps a clock that was set back from blocking ads for long: with the
        // last show at 1000 and the time now 400, the gap is 600, not -600.
        const double gap = std::fabs(double(s.global_last_ad_shown - now));
        allowed = gap >= s.MIN_TIME_BETWEEN_ADS;
        if (!allowed) log("Not displaying: too small GLOBAL time difference: " + eng::number_to_string(gap));
    }
    s.was_tried_before = true;
    if (allowed) {
        s.global_last_ad_shown = now;
        set_data("last_suspend", now);
        save_data();
    }
    return allowed;
}

// Returns true once the adapter's show call has been made. The force argument lifts only the
// timing rule; the hook name, can_serve and a loaded ad are still required.
bool show_interstitial(const Value& hook_name, const Value& force, const Value& disable_panel_on_next_show) {
    State& s = state();
    if (s.interstitials_disabled || !is_valid_hook_name(hook_name)) return false;
    const bool forced = force.is_true();
    RoadMap* rm = interstitial_map();
    if (!rm || !can_serve(Unit::interstitial)) return false;

    // Kept for count_show, because the adapter may change the counter while showing.
    const int position = rm->counter;
    const Value* at = hook_at(rm, position);
    if (!at || !(*at)["success"].is_true()) {
        // Nothing is loaded at the current position, so this call only starts a walk for a later
        // show.
        preload_interstitial();
        return false;
    }
    const Value hook = *at;
    if (!forced && !should_show_interstitial(hook)) return false;
    const std::string p = hook["p"].as_text();
    if (!is_provider_ready(p)) return false;

    hide_for_full_screen_ad();
    s.panel_disabled_on_next_show = disable_panel_on_next_show.is_true();
    std::shared_ptr<Adapter> lib = provider_record(p)->lib;
    const std::string ty = hook["ty"].as_text();
    HookCall show = ty == "interstitial_video" ? lib->show_video
                    : ty == "interstitial"     ? lib->show_interstitial
                                               : HookCall();
    if (!show) return false;
    show_ad_loading_screen(true);
    show(hook);
    count_show(Unit::interstitial, position, p);
    return true;
}

bool is_interstitial_available() {
    const State& s = state();
    if (s.interstitials_disabled || !can_serve(Unit::interstitial)) return false;
    const RoadMap* rm = road_map_of(Unit::interstitial);
    // A missing map is read as position 0, which hook_at turns into null. The timing rule is left
    // out, so a true here does not promise that an unforced show is allowed.
    const Value* hook = hook_at(rm, rm ? rm->counter : 0);
    return hook && (*hook)["success"].is_true();
}

// --- Events --------------------------------------------------------------------------------------

void on_interstitial_event(const Value& record) {
    State& s = state();
    auto e = AdEvent::from_value(record);
    if (!e) return;
    switch (e->action) {
        case AdAction::preload: {
            RoadMap* rm = interstitial_map();
            // Only the provider being waited for may answer. Late answers from a load that was
            // walked past, and second answers to the same load, end here.
            if (!rm || rm->counter == 0 || !rm->listen_to || *rm->listen_to != e->provider) {
                log("interstitial providers dont match, ignoring preload event");
                return;
            }
            // Cleared before anything else runs; otherwise the walk started below after a failure
            // would see a load still awaited and return at once.
            rm->listen_to.reset();
            const bool ok = e->success.value_or(false);
            if (Value* hook = rm->counter <= (int)rm->hooks.size() ? &rm->hooks[size_t(rm->counter - 1)] : nullptr) {
                hook->set("last_try", eng::rt().wall_seconds());
                hook->set("success", ok);
            }
            // Without seconds this only cancels: the answer decides what happens next, so a walk
            // still waiting on the timer is not needed.
            set_preload_timer(Unit::interstitial);
            if (!ok) {
                // A house ad without fill gives its turn to the next xp position: the counter goes
                // from 0 to 1 and the next walk looks for a house hook at position 2.
                if (xp_rules() && e->provider == kHouse) {
                    s.xp_position_counter += 1;
                    rm->counter = 0;
                    rm->starting_id.reset();
                }
                preload_interstitial();
                break;
            }
            // A fill from another provider ends backfill, so the xp rules apply again from the
            // next walk.
            if (s.xp_counted_mode && s.xp_backfill_mode && e->provider != kHouse) disable_xp_backfill_mode();
            // Success ends this pass. Without clearing the start, a later walk could take its
            // first candidate for the end of a pass it had not made.
            if (RoadMap* again = interstitial_map()) again->starting_id.reset();
            break;
        }
        case AdAction::displayed:
            if (e->provider != kHouse) {
                on_ios_ads_event(Value::record({{"mode", false}}));
                // Each displayed ad of another provider moves the xp position one further, which
                // is how the place of the next house ad is counted in ads shown.
                if (xp_rules()) s.xp_position_counter += 1;
            }
            log_ads_displayed(*e);
            break;
        case AdAction::closed:
            // The gap to the next ad is measured from the closing, not from the show, so a long ad
            // does not use up the waiting time.
            s.global_last_ad_shown = eng::rt().wall_seconds();
            set_preload_timer(Unit::banner, 1);
            set_preload_timer(Unit::interstitial, preload_delay(Unit::interstitial));
            on_ios_ads_event(Value::record({{"mode", true}}));
            eng::rt().events.dispatch("interstitialClose");
            break;
        default:
            break;
    }
    if (frame::debug_on() && s.on_interstitial_event_test) s.on_interstitial_event_test(record);
}

// --- Milestones ----------------------------------------------------------------------------------

void log_ads_displayed(const AdEvent& e) {
    State& s = state();
    if (!s.ads_displayed_logging) return;
    if (e.action != AdAction::displayed || e.provider == kHouse) return;
    if (e.name != AdEventName::interstitial && e.name != AdEventName::video) return;
    Value counter = get_data("ads_counter");
    if (!counter.is_record()) counter = Value::record();
    const double cnt = counter["cnt"].as_number() + 1;
    counter.set("cnt", cnt);
    for (const auto& m : kMilestones) {
        // A flag in the record lets each milestone out once. When cnt goes from 4 to 5, the event
        // for 5 is sent and the one for 1 is passed over as done. Lower milestones without a flag
        // are caught up in the same call.
        if (counter[m.name].is_true() || m.count > cnt) continue;
        log(std::string("WARNING: ads_displayed milestone reached: ") + m.name);
        utils::logEvent(m.name, Value::record());
        counter.set(m.name, true);
    }
    set_data("ads_counter", counter);
    save_data();
}

// --- Scene-change trigger ------------------------------------------------------------------------

std::optional<bool> change_scene(const Value& hook_name) {
    State& s = state();
    if (s.interstitials_disabled) return std::nullopt;
    RoadMap* rm = interstitial_map();
    if (rm && can_serve(Unit::interstitial)) {
        s.change_scene_counter += 1;
        // A debug parameter comes first, then the app settings, then 7. With 7, the seventh
        // counted scene change is the first that may bring an ad.
        const double max = number_of(s.debug_params["change_scene_max_counter"])
                               .value_or(number_of(frame::kavuro_settings()["change_scene_max_counter"]).value_or(7));
        if (frame::setting_true("showAds") && s.initialized && s.change_scene_counter >= max) {
            if (!is_valid_hook_name(hook_name)) return std::nullopt;
            if (const Value* hook = hook_at(rm, rm->counter)) {
                if (should_show_interstitial(*hook)) {
                    // Reset only when the timing rule agrees. After a refusal the counter stays at
                    // or above the limit, so the very next scene change asks again.
                    s.change_scene_counter = 0;
                    // Forced because the timing rule was asked just above and has stamped the
                    // time; a second question would be refused.
                    show_interstitial(hook_name, true);
                    return true;
                }
            } else {
                preload_interstitial();
            }
        }
    }
    return false;
}

}  // namespace lib_ads
