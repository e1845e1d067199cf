// The core's smaller units and its two guards: the banner rotation with its frame and the maker's
// own house banner as a filler, the panel walk, the black ad loading screen before a full-screen
// ad, and the muting of the game's audio on iOS while such an ad plays.
//
// Banners and the panel walk their road maps like the interstitials do, but simpler: no caps,
// no deferred hooks, no awaited provider. As there, an adapter may answer inside its own load
// call, so no hook or road map is held across an adapter call.
#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "engine/audio.hpp"
#include "engine/files.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/lib_object.hpp"
#include "frame/servers.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/lib_ads_v2_schedule.hpp"
#include "services/parental_gate.hpp"

namespace lib_ads {

using eng::Value;

// A full-screen black curtain that closes itself by one of four routes: a late enough tap, the
// close of an interstitial, the end of a rewarded video, or a timeout. Each route ends in
// destroy(), and on_destroy releases the listeners and the timer.
class AdLoadingScreen : public lib_object::Object {
  public:
    // Runtime clock reading in milliseconds at creation; the tap handler measures the screen's age
    // from it.
    double built_ms = 0;
    // Ids of the global event listeners, kept so that on_destroy can remove them along with the
    // screen.
    std::vector<eng::ListenerId> listeners;
};

namespace {

void log(const std::string& m) { utils::debug_log("LIB_ADS_V2", m); }

long long now() { return eng::rt().wall_seconds(); }

// A missing setting comes back as empty text, so callers test for empty rather than for nil.
std::string setting_text(const char* key) { return text_form(frame::kavuro_settings()[key]).value_or(""); }

std::string orientation() {
    const std::string o = setting_text("orientation");
    return o.empty() ? "portrait" : o;
}

// Any value other than the exact text "bottom" counts as top, and so does the nil hook used when
// there is no road map.
bool bottom_aligned(const Value& hook) { return hook["yAlign"].as_text() == "bottom"; }

// Returns a reference into the road map itself, or to a static nil when there are no hooks. Use it
// at once: it does not survive a rebuild of the road map.
const Value& first_banner_hook() {
    static const Value none;
    const RoadMap* rm = road_map_of(Unit::banner);
    return rm && !rm->hooks.empty() ? rm->hooks.front() : none;
}

// The adapter of a loaded provider, or null.
std::shared_ptr<Adapter> adapter_of(const Value& hook) {
    ProviderRecord* rec = provider_record(hook["p"].as_text());
    return rec ? rec->lib : nullptr;
}

// Takes the pointer by reference so that the owner's field is cleared too; a null one is accepted.
// Later tests of that field then tell whether the object still exists.
void remove_object(eng::Obj& o) {
    if (o) o->remove_self();
    o = nullptr;
}

bool swallow(eng::TouchEvent&) { return true; }

// One step of the banner or the panel walk (the rotation: a move to the next hook when asked or
// when none is current, the end of the rotation back at its start, the hook passed over while a
// no-fill holds it or its network is not ready). False at the end of a banner rotation.
Value walk(Unit unit, bool next) {
    const bool banner = unit == Unit::banner;
    RoadMap* rm = road_map_of(unit);
    if (!rm || rm->hooks.empty()) return Value();
    int position = rm->counter;
    if (position == 0) next = true;
    if (next) {
        position = position + 1 > int(rm->hooks.size()) ? 1 : position + 1;
        // Checked before the counter moves, so the end of a pass leaves the last tried hook
        // current. Clearing starting_id lets the next call begin a full new pass instead of
        // stopping at once.
        if (rm->starting_id && *rm->starting_id == position) {
            rm->starting_id.reset();
            if (!banner) return Value();
            log("stop show banner loop at counter: " + std::to_string(rm->counter));
            // Only banners schedule their next pass here; a finished panel pass simply waits for
            // the next call to preload_panel or show_panel.
            set_preload_timer(Unit::banner, end_of_pass_wait());
            return Value(false);
        }
        rm->counter = position;
        // Set by the first move of a pass only; later moves keep it, which is what bounds the
        // recursion below when every hook is passed over.
        if (!rm->starting_id) rm->starting_id = position;
    }
    // A copy, because the adapter call below may rebuild the road map that holds the original.
    const Value hook = rm->hooks[size_t(position - 1)];
    if (held_by_no_fill(hook) || !is_provider_ready(hook["p"].as_text())) {
        // Goes back through the public entry rather than looping here, so the disabled, hidden and
        // can_serve checks run again for each hook. Passing internal as true keeps a hide
        // requested by the game in force.
        if (banner) return show_banner(true, true);
        preload_panel(true);
        return Value();
    }
    std::shared_ptr<Adapter> lib = adapter_of(hook);
    if (!lib) return Value();
    const char* type = banner ? "banner" : "panel";
    const HookCall& load = banner ? lib->load_banner : lib->load_panel;
    if (hook["ty"].as_text() == type && load) {
        HookCall call = load;  // the adapter's record may be rebuilt while it loads
        call(hook);
    }
    return Value();
}

// Stamps the answer on the hook at the current position; false when none stands there.
bool note_answer(Unit unit, bool ok) {
    RoadMap* rm = road_map_of(unit);
    if (!rm || rm->counter < 1 || rm->counter > int(rm->hooks.size())) return false;
    Value& hook = rm->hooks[size_t(rm->counter - 1)];
    hook.set("last_try", now());
    hook.set("success", ok);
    return true;
}

// The cast matters: std::isalnum has undefined behaviour for negative values, which a plain char
// can hold for non-ASCII bytes.
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// The stored house banner data, else the target's built-in one; none when neither is valid.
Value read_house_banner_data() {
    Value data;
    // The built-in file is consulted only when no stored file exists. A stored file that fails
    // validation yields nil, and nil makes show_kavuro_banner ask the server for new data.
    if (utils::fileExists(kHouseBannerFile))
        data = utils::loadTable(kHouseBannerFile);
    else {
        const std::string builtin = "lib_ads/lib_ads_banner_" + setting_text("targetPlatform") + ".json";
        if (eng::file_exists(builtin, eng::Dir::Resources)) data = utils::loadTable(builtin, eng::Dir::Resources);
    }
    return valid_house_banner_data(data) ? data : Value();
}

void on_house_banner_tap() {
    const Value& set = frame::kavuro_settings();
    utils::logEvent("crosspromo_banner", set["targetPlatform"], set["more_games_app_id"]);
}

}  // namespace

// --- Banners -------------------------------------------------------------------------------------

Value show_banner(bool next, bool internal) {
    // Returns false when banners are off, hidden or at the end of a pass, and nil in the other
    // cases, including when a load was started.
    State& s = state();
    if (!ad_unit_enabled(Unit::banner) || s.banners_disabled) {
        if (s.banners_disabled) log("show_banner() - banners disabled");
        return Value(false);
    }
    // Only a call from outside lifts the hidden state. Retries and walk steps pass internal as
    // true, so a banner the game has hidden does not come back through them.
    if (!internal) s.keep_banner_hidden = false;
    if (s.keep_banner_hidden) return Value(false);
    // Drawn before the can_serve check, so the frame stands even while no network banner can be
    // requested. The first hook decides its edge, whichever hook is loaded afterwards.
    show_banner_border(true, first_banner_hook());
    if (!can_serve(Unit::banner)) return Value();
    return walk(Unit::banner, next);
}

// Continues the walk after an adapter's answer: a failure moves to the next hook, a success ends
// the pass. Records that cannot be parsed, or that carry an action other than show, are ignored; a
// missing success field counts as a failure.
void on_banner_event(const Value& record) {
    auto e = AdEvent::from_value(record);
    if (!e || e->action != AdAction::show) return;
    const bool ok = e->success.value_or(false);
    note_answer(Unit::banner, ok);
    set_preload_timer(Unit::banner);
    if (!ok) {
        show_banner(true, true);
        return;
    }
    State& s = state();
    // The pass succeeded, so the next move starts a new one and can try every hook again,
    // beginning after the current position.
    if (RoadMap* rm = road_map_of(Unit::banner)) rm->starting_id.reset();
    // The filler has to be removed before the flag is set, since show_kavuro_banner returns early
    // once the flag is true and would leave the image on screen.
    show_kavuro_banner(false);
    s.kavuro_banner_disabled = true;
    s.PRELOAD_AFTER_TIME[Unit::banner] = 5;
}

// Asks every hook's adapter, not just the current one, to hide its banner. With destroy set, an
// adapter that has no destroy_banner falls back to hide_banner.
void hide_banner(bool destroy, bool internal) {
    State& s = state();
    if (!internal) s.keep_banner_hidden = true;
    if (RoadMap* rm = road_map_of(Unit::banner)) {
        const std::vector<Value> hooks = rm->hooks;  // the calls may rebuild the road map
        for (const Value& hook : hooks) {
            std::shared_ptr<Adapter> lib = adapter_of(hook);
            if (!lib) continue;
            if (destroy && lib->destroy_banner)
                lib->destroy_banner(hook);
            else if (lib->hide_banner)
                lib->hide_banner(hook);
        }
    }
    show_banner_border(false, Value(), destroy);
    // Called after keep_banner_hidden may have been set; that is fine because the filler is
    // removed before that flag is tested.
    show_kavuro_banner(false);
}

// Creates the frame on first use and reuses it afterwards: a plain hide only makes it invisible,
// while a hide with destroy drops the object, so the next show builds a new one.
void show_banner_border(bool show, const Value& hook, bool destroy) {
    State& s = state();
    if (s.banners_disabled) return;
    if (show && ad_unit_enabled(Unit::banner)) {
        if (s.keep_banner_hidden) return;
        eng::Stage& st = eng::stage();
        if (!s.banner_bg) {
            auto frame = eng::new_image(kBannerFrameImage, kBannerFrameW, kBannerFrameH);
            if (!frame) {
                log("banner frame image missing: " + std::string(kBannerFrameImage));
                return;
            }
            frame->name = "banner_bg";
            // Anchored by its top edge so that one image serves both screen edges: it hangs down
            // from y at the top and, turned by 180 degrees, stands up from y at the bottom.
            frame->anchorY = 0;
            frame->add_touch_listener(swallow);
            s.banner_bg = frame;
        }
        // In landscape the frame moves 8 units outwards at either edge. With a content height of
        // 320 and a screen origin of 0, y becomes -8 at the top or 328 at the bottom.
        const double offset = setting_text("orientation") == "landscape" ? -8 : 0;
        eng::DisplayObject& f = *s.banner_bg;
        f.x = st.metrics().center_x();
        if (bottom_aligned(hook)) {
            f.rotation = 180;  // reaches upwards from its y
            f.y = st.metrics().content_h - st.screen_origin_y() - offset;
        } else {
            f.rotation = 0;
            f.y = st.screen_origin_y() + offset;
        }
        // Above the game, beneath the house banner it frames.
        f.to_front();
        if (s.kavuro_banner) s.kavuro_banner->to_front();
    } else if (!show && destroy) {
        remove_object(s.banner_bg);
    }
    // Null after a destroy, or when a hide comes before the frame was ever built.
    if (s.banner_bg) s.banner_bg->isVisible = show;
}

// --- The house banner ----------------------------------------------------------------------------

bool valid_house_banner_data(const Value& data) {
    if (!data.is_record() || !data["name"].is_text() || !data["url"].is_text()) return false;
    const std::string name = data["name"].as_text();
    if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), name_char)) return false;
    return !data["url"].as_text().empty();
}

// Removes the current filler first in either case, then for show either displays the stored data
// or asks the server. True means the request was accepted, not that an image is visible.
bool show_kavuro_banner(bool show) {
    State& s = state();
    if (!ad_unit_enabled(Unit::banner) || s.banners_disabled || s.kavuro_banner_disabled) return false;
    remove_object(s.kavuro_banner);
    if (s.keep_banner_hidden) return false;
    if (!show) return true;

    const Value data = read_house_banner_data();
    const Value& last = get_data("last_banner_update");
    // Without a recorded update the time is taken as two refresh periods ago, so the test below
    // finds the data due.
    const double last_update = last.is_number() ? last.as_number() : double(now()) - 2 * kHouseBannerRefresh;
    const bool due = double(now()) - last_update > kHouseBannerRefresh || data.is_nil() || frame::debug_on();
    log(std::string("KAVURO banner should get data: ") + (due ? "true" : "false"));
    if (!due) {
        display_kavuro_banner(data);
        return true;
    }
    // A new data request permits one new image download; without this reset, an earlier attempt
    // would block the image named in the new reply.
    s.kavuro_banner_download_tried = false;
    const std::string app = setting_text("more_games_app_id"), store = setting_text("targetPlatform");
    if (app.empty() || store.empty()) return true;
    const std::string url = servers::url(
        servers::Host::Web, kHouseBannerPath,
        {{"app", app}, {"store", store}, {"orientation", orientation()}, {"suffix", utils::getSuffix().suffix}});
    log("house banner data: " + url);
    // Keeps at most one data request open, so an older reply cannot overwrite a newer one.
    if (s.house_banner_request) eng::cancel_request(s.house_banner_request);
    // The stored data is captured by value as the fallback for a network error, a status other
    // than 200 or an invalid reply.
    s.house_banner_request = eng::http_get(url, [data](const eng::Response& r) {
        state().house_banner_request = 0;
        if (r.is_error) {
            log("house banner data error: " + r.error);
            display_kavuro_banner(data);
            return;
        }
        Value reply = r.status == 200 ? eng::parse_json(r.body) : Value();
        if (!valid_house_banner_data(reply)) {
            log("house banner data not valid (status " + std::to_string(r.status) + ")");
            display_kavuro_banner(data);
            return;
        }
        // Keeps just the two validated fields, so nothing else from the reply reaches the stored
        // file.
        reply = Value::record({{"name", reply["name"]}, {"url", reply["url"]}});
        // Recorded only after a valid reply; after a failure the old time stays, and the next show
        // asks again if the data is still due.
        set_data("last_banner_update", Value(double(now())));
        save_data();
        utils::saveTable(reply, kHouseBannerFile);
        display_kavuro_banner(reply);
    });
    return true;
}

// Looks for the image among the app's resources, then among the downloaded files, and otherwise
// downloads it and runs again from the callback.
void display_kavuro_banner(const Value& data) {
    State& s = state();
    if (!valid_house_banner_data(data)) {
        log("NO KAVURO BANNER DATA");
        return;
    }
    const std::string name = data["name"].as_text(), o = orientation();
    const std::string file = name + "_" + o + utils::getSuffix().suffix + ".png";
    const std::string base = name + "_" + o + ".png";
    std::string image;
    if (eng::file_exists("lib_ads/" + file, eng::Dir::Resources))
        image = "lib_ads/" + base;
    else if (utils::fileExists(file))
        image = eng::dir_path(eng::Dir::Documents) + "/" + base;
    // A reply or a download that arrives after the game hid the banners shows nothing.
    if (s.kavuro_banner_disabled || s.keep_banner_hidden) return;
    if (!image.empty()) {
        const bool landscape = o == "landscape";
        auto banner = eng::new_image(image, landscape ? 570 : 360, landscape ? 42 : 50);
        if (!banner) {
            log("NO KAVURO BANNER IMAGE");
            return;
        }
        // Done only once the new image exists, so a failed load leaves the earlier banner in
        // place.
        remove_object(s.kavuro_banner);
        eng::Stage& st = eng::stage();
        banner->name = "kavuro_banner";
        banner->x = st.metrics().center_x();
        if (bottom_aligned(first_banner_hook())) {
            // Anchored by its bottom edge, so the image grows upwards from the screen's lower
            // border, on the same side as the frame.
            banner->anchorY = 1;
            banner->y = st.metrics().content_h - st.screen_origin_y();
        } else {
            banner->anchorY = 0;
            banner->y = st.screen_origin_y();
        }
        const std::string url = data["url"].as_text();
        banner->add_touch_listener([url](eng::TouchEvent& e) {
            // Acts on the first phase alone, so one tap counts once and opens one dialog; the
            // remaining phases are merely claimed.
            if (e.phase != eng::TouchPhase::Began) return true;
            // Logged before the gate, so the count covers taps whose dialog is later dismissed.
            on_house_banner_tap();
            // Like every link that leaves the app, the store page opens only past the gate.
            parental_gate::gate_options opts;
            // The url is stored without a scheme; the prefix is added here according to the target
            // platform.
            opts.success_callback = [url] {
                eng::open_url((setting_text("targetPlatform") == "windows" ? "zune:" : "https://") + url);
            };
            parental_gate::show_dialog(opts);
            return true;
        });
        s.kavuro_banner = banner;
        return;
    }
    log("NO KAVURO BANNER IMAGE");
    if (s.kavuro_banner_download_tried) {
        log("KAVURO image download already tried");
        return;
    }
    // Set before the download starts. The callback calls this function again whatever the response
    // was, and the flag stops a failed download from repeating forever.
    s.kavuro_banner_download_tried = true;
    eng::download(servers::url(servers::Host::Web, std::string(kHouseBannerImages) + file), file,
                  [data](const eng::Response&) { display_kavuro_banner(data); });
}

// --- The panel -----------------------------------------------------------------------------------

void preload_panel(bool next) {
    if (!can_serve(Unit::panel)) return;
    walk(Unit::panel, next);
}

// Shows the current hook if its last load succeeded, otherwise moves the walk on. The load's
// answer reaches on_panel_event, which calls back here with internal set, so a panel requested
// before it was ready appears once loaded.
Value show_panel(bool hide, bool internal) {
    State& s = state();
    // Only records the wish to stay hidden, which stops a pending load from showing its panel; the
    // adapters themselves are told by hide_panel.
    if (hide) {
        s.keep_panel_hidden = true;
        return Value(false);
    }
    if (!internal) s.keep_panel_hidden = false;
    if (s.keep_panel_hidden) return Value(false);
    if (s.panel_disabled_on_next_show) {
        // Consumed by a single call, whether internal or not, so the show after it proceeds
        // normally. A call stopped by keep_panel_hidden does not use it up.
        s.panel_disabled_on_next_show = false;
        log("show_panel() - panel_disabled_on_next_show");
        return Value(false);
    }
    RoadMap* rm = road_map_of(Unit::panel);
    if (!rm || !can_serve(Unit::panel)) return Value();
    const Value* at = hook_at(rm, rm->counter);
    if (at && (*at)["success"].is_true() && (*at)["ty"].as_text() == "panel" &&
        is_provider_ready((*at)["p"].as_text())) {
        // Copied before the adapter is called, because the pointer leads into the road map and a
        // rebuild would leave it dangling.
        const Value hook = *at;
        std::shared_ptr<Adapter> lib = adapter_of(hook);
        if (lib && lib->show_panel) {
            HookCall call = lib->show_panel;
            call(hook);
            return Value();
        }
    }
    preload_panel(true);
    return Value();
}

void hide_panel(bool internal) {
    State& s = state();
    if (!internal) s.keep_panel_hidden = true;
    RoadMap* rm = road_map_of(Unit::panel);
    if (!rm) return;
    // Iterates over a copy for the same reason as hide_banner: an adapter call may replace the
    // road map's list.
    const std::vector<Value> hooks = rm->hooks;
    for (const Value& hook : hooks)
        if (std::shared_ptr<Adapter> lib = adapter_of(hook); lib && lib->hide_panel) lib->hide_panel(hook);
}

void on_panel_event(const Value& record) {
    auto e = AdEvent::from_value(record);
    if (!e || e->action != AdAction::preload) return;
    const bool ok = e->success.value_or(false);
    // Without a current hook there is nothing to show or to step on from, so the answer is
    // dropped.
    if (!note_answer(Unit::panel, ok)) return;
    if (!ok) {
        preload_panel(true);
        return;
    }
    if (RoadMap* rm = road_map_of(Unit::panel)) rm->starting_id.reset();
    show_panel(false, true);
}

// --- The ad loading screen -----------------------------------------------------------------------

namespace {

void close_loading_screen(AdLoadingScreen& screen) {
    // Holds a reference across destroy(), since on_destroy clears the state's pointer, which may
    // be the last owner of the screen.
    auto keep = screen.handle<AdLoadingScreen>();
    screen.destroy();
}

lib_object::ObjectPtr new_ad_loading_screen() {
    eng::Stage& st = eng::stage();
    auto o = lib_object::new_object<AdLoadingScreen>();
    o->view->name = "ad_loading_screen";
    o->view->x = st.metrics().center_x();
    o->view->y = st.metrics().center_y();
    o->built_ms = eng::rt().now_ms();
    // The view sits at the screen centre, so a rectangle at 0, 0 with the actual width and height
    // covers the whole display.
    auto curtain = eng::new_rect(0, 0, st.metrics().actual_w, st.metrics().actual_h, o->view.get());
    curtain->fill = eng::Color{0, 0, 0, 1};
    o->items["curtain"] = curtain;
    curtain->add_touch_listener(o->later([](AdLoadingScreen& me, eng::TouchEvent& e) {
        // An early tap is claimed without closing, so the curtain cannot be dismissed until it has
        // stood for kLoadingScreenClosableMs.
        if (e.phase == eng::TouchPhase::Began && eng::rt().now_ms() - me.built_ms >= kLoadingScreenClosableMs)
            close_loading_screen(me);
        return true;
    }));
    auto& events = eng::rt().events;
    o->listeners.push_back(events.add(
        "interstitialClose", std::function<void(const Value&)>(
                                 o->later([](AdLoadingScreen& me, const Value&) { close_loading_screen(me); }))));
    o->listeners.push_back(events.add(
        "rewarded_video_event", std::function<void(const Value&)>(o->later([](AdLoadingScreen& me, const Value& e) {
            // Other rewarded video actions arrive under the same event name and must leave the
            // curtain up.
            if (e["action"].as_text() == "playback_ended") close_loading_screen(me);
        }))));
    o->timers["close"] = eng::rt().timers.after(kLoadingScreenMaxMs, o->later([](AdLoadingScreen& me) {
        // The timer has already fired, so its entry is dropped before closing; otherwise
        // on_destroy would try to cancel it.
        me.timers.erase("close");
        close_loading_screen(me);
    }));
    o->on_destroy = [](lib_object::Object& me) {
        auto& screen = static_cast<AdLoadingScreen&>(me);
        for (eng::ListenerId id : screen.listeners) eng::rt().events.remove(id);
        screen.listeners.clear();
        if (auto it = screen.timers.find("close"); it != screen.timers.end()) {
            eng::rt().timers.cancel(it->second);
            screen.timers.erase(it);
        }
        State& s = state();
        // Compared by identity, so that destroying a replaced screen does not clear the pointer to
        // its successor.
        if (s.ad_loading_screen.get() == &screen) s.ad_loading_screen = nullptr;
    };
    return o;
}

}  // namespace

// Replaces any existing screen rather than stacking a second one. With the setting off, a call
// without force returns before touching anything, so a forced screen needs force to be taken down
// from here too.
void show_ad_loading_screen(bool show, bool force) {
    State& s = state();
    if (!frame::setting_true("show_ad_loading_screen") && !force) {
        log("ad_loading_screen disabled");
        return;
    }
    if (auto current = s.ad_loading_screen) {
        // The state is cleared first and the local pointer keeps the screen alive until destroy()
        // returns.
        s.ad_loading_screen = nullptr;
        current->destroy();
    }
    if (show) s.ad_loading_screen = new_ad_loading_screen();
}

// --- Ad audio on iOS -----------------------------------------------------------------------------

void on_ios_ads_event(const Value& event) {
    if (setting_text("targetPlatform") != "itunes" || event.is_nil()) return;
    State& s = state();
    const Value& mode = event["mode"];
    // Only an explicit false means an ad now covers the game; true, a missing mode or a
    // non-boolean one all lead to the unmute.
    const bool gone = !(mode.is_bool() && !mode.as_bool());
    // One pending unmute at most: an ad that covers the screen before the last one's unmute came
    // stays muted until its own close.
    if (s.ios_unmute_timer) eng::rt().timers.cancel(std::exchange(s.ios_unmute_timer, 0));
    eng::Audio& audio = eng::audio();
    if (!gone) {
        audio.pause_all();
        audio.set_master_volume(kMuteVolume);
        log("on_ios_ads_event - volume set to: " + Value(kMuteVolume).to_string());
        return;
    }
    s.ios_unmute_timer = eng::rt().timers.after(kUnmuteDelayMs, [] {
        // Cleared as the timer fires, so a later event does not cancel an id that is no longer
        // pending.
        state().ios_unmute_timer = 0;
        eng::Audio& a = eng::audio();
        a.resume_all();
        const Value& music = frame::session()["music"];
        const int channel = sounds::bg_music_channel();
        // resume_all also restarts background music that the player had switched off, so that
        // channel is paused again. This happens before the volume returns to 1, while the game is
        // still muted.
        if (music.is_bool() && !music.as_bool() && channel > 0) a.pause(channel);
        a.set_master_volume(1);
        log("on_ios_ads_event - volume set to: 1");
    });
}

}  // namespace lib_ads
