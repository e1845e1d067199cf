/*
 * Each stub adapter, and the override mode, turns a load into a delayed `preload` answer and a
 * show into a `SimulatedAd` drawn over the game. The per-type `ready` flags in `Module` link the
 * two: `preload` writes them, opening an ad clears them, and the readiness questions read them.
 * `Module::open` owns each ad while it is up, and the ad's timers and touch listeners hold only
 * weak pointers. An ad runs from `open` through `end`, which sends the closing events, to
 * `destroy`, which cancels its timers and drops it from that list. `load` must run first, since it
 * fixes the flags and gives the core its adapter factory.
 */
#include "lib_ads/lib_ads_simulated.hpp"

#include <algorithm>
#include <cmath>

#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/utils.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_v2.hpp"

namespace simulated_ads {

using eng::Value;

namespace {

void debug(const std::string& m) { utils::debug_log("SIMULATED_ADS", m); }

constexpr double kLoadAnswerMs = 2000;
constexpr double kCountdownStepMs = 1000;
constexpr double kBurstEveryMs = 50;
constexpr int kShapes = 10;
// The close mark is drawn as the small "X" the networks use, but a finger needs more than its
// glyph: the mark takes touches on a square of this side around it.
constexpr double kCloseTouchSide = 44;

// Alpha is fixed at 1, so the ad's background is opaque and hides the game under it.
eng::Color random_colour() {
    auto& r = eng::rt().cosmetic;
    return {float(r.unit()), float(r.unit()), float(r.unit()), 1};
}

void dispatch_ad_event(const std::string& name, Value fields) {
    // The core reads its ad events by their name field too.
    if (lib_ads::ad_event_name(name)) fields.set("name", name);
    eng::rt().events.dispatch(name, std::move(fields));
}

}  // namespace

Module& module() { return eng::rt().module<Module>(); }

// Looks the flag up with find rather than [], so asking about a type that was never loaded answers
// false without adding an entry.
bool ready(const std::string& ad_type) {
    auto it = module().ready.find(ad_type);
    return it != module().ready.end() && it->second;
}

void load() {
    Module& m = module();
    if (m.is_loaded) return;
    m.is_loaded = true;
    m.is_simulator = eng::is_simulator();
    // The flag is worked out once here; a later change of the debug setting does not move it,
    // though `load_simulated_ads` asks for debug again by itself.
    m.allow_simulated_ads = m.is_simulator && frame::debug_on();
    lib_ads::state().simulated_adapter = [](const std::string& provider) {
        return get_lib_ads_simulated_plugin(Value::record({{"provider", provider}}));
    };
}

// --- Stub adapters -----------------------------------------------------------------------------

std::shared_ptr<lib_ads::Adapter> get_lib_ads_simulated_plugin(const Value& options) {
    const std::string key = options["provider"].is_text() ? options["provider"].as_text() : std::string();
    // A kept provider leaves here with its real adapter, so none of the stub members below apply
    // to it. An empty key can never match and goes on to a stub.
    if (!key.empty() && module().keep_libraries.count(key)) {
        debug("keep original library for provider: " + key + " (lib_ads.lib_ads_" + key + ")");
        return lib_ads::load_adapter(key);
    }
    debug("load simulated ads library for provider: " + key);
    auto a = std::make_shared<lib_ads::Adapter>();
    a->provider = key.empty() ? "SimulatedAds" : key;
    const std::string p = a->provider;
    // The closures copy the provider's name instead of holding the adapter, which would then own
    // itself through its own members and never be freed.
    auto trace = [p](const char* member) {
        debug(std::string("lib_ads_simulated_plugin.") + member + "() [" + p + "]");
    };
    // The provider travels in each load answer, so a listener can tell which network is answering
    // although all stubs share the same event names.
    const Value extra = Value::record({{"provider", p}});
    a->init = [trace](const Value&) { trace("init"); };
    a->load_interstitial = [trace, extra](const Value&) {
        trace("load_interstitial");
        preload("interstitial", true, std::nullopt, extra);
    };
    a->show_interstitial = [trace, p](const Value&) {
        trace("show_interstitial");
        show_simulated_ad("interstitial", p);
    };
    // A video load answers as "interstitial", because hooks of type "interstitial_video" belong to
    // the core's interstitial unit and their answer is awaited on interstitial_event. Only the
    // show uses the video type, which brings the countdown.
    a->load_video = [trace, extra](const Value&) {
        trace("load_video");
        preload("interstitial", true, std::nullopt, extra);
    };
    a->show_video = [trace, p](const Value&) {
        trace("show_video");
        show_simulated_ad("interstitial_video", p);
    };
    a->load_rewarded_video = [trace, extra](const Value&) {
        trace("load_rewarded_video");
        preload("rewarded_video", true, std::nullopt, extra);
    };
    a->show_rewarded_video = [trace, p](const Value&) {
        trace("show_rewarded_video");
        show_simulated_ad("rewarded_video", p);
    };
    // The flag is kept per ad type, not per provider: once one stub's rewarded load has answered,
    // every stub reports ready until a rewarded ad is opened.
    a->is_rewarded_video_ready = [trace](const Value&) {
        trace("is_rewarded_video_ready");
        return ready("rewarded_video");
    };
    return a;
}

// The arguments are captured by value because the caller has long returned when the timer fires.
// The flag is set before the event goes out, so a listener that asks `ready` at once sees the new
// answer.
void preload(const std::string& ad_type, bool success, std::optional<double> delay, const Value& extra) {
    // A one-shot answer that is not kept: a show that comes before it still shows.
    eng::rt().timers.after(delay.value_or(kLoadAnswerMs), [ad_type, success, extra] {
        module().ready[ad_type] = success;
        // The extra fields are written after these two, so an extra field called action or success
        // would replace the value set here.
        Value e = Value::record({{"action", "preload"}, {"success", success}});
        if (extra.is_record())
            for (const auto& [k, v] : extra.fields()) e.set(k, v);
        dispatch_ad_event(ad_type + "_event", e);
        if (ad_type == "rewarded_video") dispatch_ad_event("video_event", e);
    });
}

// --- The override mode -------------------------------------------------------------------------

Value load_simulated_ads(const Value& force, const Value& enable_arg) {
    // Debug is required even with force; force only lifts the demand for the simulator. This
    // refusal is also the one path that returns false instead of nil.
    if (!frame::debug_on()) {
        eng::print("SIMULATED ADS NOT ALLOWED IN PRODUCTION MODE");
        return false;
    }
    Module& m = module();
    if (!m.allow_simulated_ads && !force.is_true()) {
        debug("SIMULATED ADS DISABLED");
        return {};
    }
    // Nil and true switch the mode on; any other value, a number or a text included, switches it
    // off.
    const bool enable = enable_arg.is_nil() || enable_arg.is_true();
    debug(std::string("LOAD SIMULATED ADS: ") + (enable ? "true" : "false"));
    if (!lib_ads::loaded()) {
        debug("lib_ads not found");
        return {};
    }
    auto& r = lib_ads::state().replaced;
    if (!enable) {
        if (!m.loaded) {
            debug("simulated ads not loaded");
            return {};
        }
        debug("restore lib_ads.is_video_ready()");
        // Emptying the three replacements is the whole restore: the core answers through them only
        // while they are set and otherwise uses its road maps.
        r.is_video_ready = nullptr;
        debug("restore lib_ads.ad_unit_enabled()");
        r.ad_unit_enabled = nullptr;
        debug("restore lib_ads.show_video()");
        r.show_video = nullptr;
        m.loaded = false;
        return {};
    }
    if (m.loaded) {
        debug("simulated ads already loaded");
        return {};
    }
    // Both flags start false, so the replaced is_video_ready refuses until the `preload` below
    // answers 2000 ms later.
    m.ready["rewarded_video"] = false;
    m.ready["interstitial"] = false;
    debug("override lib_ads.is_video_ready()");
    r.is_video_ready = [](const Value&) { return ready("rewarded_video"); };
    debug("override lib_ads.ad_unit_enabled()");
    r.ad_unit_enabled = [](std::string_view) { return true; };
    debug("override lib_ads.show_video()");
    r.show_video = [](const Value&) { show_simulated_ad("rewarded_video", ""); };
    preload("rewarded_video", true);
    m.loaded = true;
    return {};
}

// --- The simulated full-screen ad --------------------------------------------------------------

std::shared_ptr<SimulatedAd> show_simulated_ad(const std::string& ad_type, const std::string& provider) {
    auto ad = std::make_shared<SimulatedAd>();
    ad->ad_type = ad_type;
    ad->provider = provider;
    ad->is_video = ad_type == "interstitial_video" || ad_type == "rewarded_video";
    // The module's list takes ownership before the ad opens; without it the ad would die with the
    // caller's pointer, and its weak timers would then do nothing.
    module().open.push_back(ad);
    const auto& st = eng::stage();
    const auto& mt = st.metrics();
    // Widens the content area to the whole screen: with a content width of 320 and a screen origin
    // of -20 at the left, the ad is 320 + 40 = 360 wide.
    ad->open(mt.content_w - 2 * st.screen_origin_x(), mt.content_h - 2 * st.screen_origin_y());
    return ad;
}

// Builds the view from back to front, as later children cover earlier ones: background, shape
// layer, title plate, countdown, close mark. Coordinates count from the ad's centre, so the top
// edge is -H / 2. The ad must already be owned by a shared_ptr, since the listeners take
// weak_from_this.
void SimulatedAd::open(double W, double H) {
    W_ = W;
    H_ = H;
    // Holding a place on the overlay stack keeps the frame's back key out; the key handler
    // swallows every key, since the ad ends only by its countdown or its close mark.
    hold_ = frame::OverlayHold([](const eng::KeyEvent&) { return true; });

    const auto& mt = eng::stage().metrics();
    view = eng::new_group();
    view->name = "simulated_ad";
    auto back = eng::new_rect(0, 0, W, H, view.get());
    back->name = "simulated_ad_screen";
    back->fill = random_colour();
    // Takes each touch that reaches the background, so nothing of the game beneath reacts while
    // the ad is up.
    back->add_touch_listener([](eng::TouchEvent&) { return true; });
    content = eng::new_group(view.get());
    content->name = "content";

    std::string title = ad_type;
    std::replace(title.begin(), title.end(), '_', ' ');
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    // "rewarded_video" becomes "REWARDED VIDEO".
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const double top = -H / 2;
    // The screen's colour is drawn at random and may be nearly black: the black lines stand on
    // white plates so that they read on any colour.
    const double plate_w = std::max(eng::measure_text(title, eng::kSystemFontBold, 20).x,
                                    eng::measure_text("<= " + provider + " =>", eng::kSystemFontBold, 14).x) +
                           24;
    // The wider of the two lines plus 24 leaves 12 on each side. With a provider the plate spans
    // top + 4 to top + 52; without one it is 32 high and moves up to span top + 4 to top + 36.
    auto plate = eng::new_rounded_rect(0, top + 28, plate_w, provider.empty() ? 32 : 48, 8, view.get());
    plate->name = "simulated_ad_plate";
    plate->fill = {1, 1, 1, 1};
    if (provider.empty()) plate->y = top + 20;
    auto t = eng::new_text(title, 0, top + 20, eng::kSystemFontBold, 20, 0, "center", view.get());
    t->name = "simulated_ad_title";
    t->fill = {0, 0, 0, 1};
    if (!provider.empty()) {
        auto p =
            eng::new_text("<= " + provider + " =>", 0, top + 40, eng::kSystemFontBold, 14, 0, "center", view.get());
        p->name = "simulated_ad_provider";
        p->fill = {0, 0, 0, 1};
    }
    if (is_video) {
        auto dial = eng::new_circle(0, 0, 18, view.get());
        dial->fill = {1, 1, 1, 1};
        countdown = eng::new_text(std::to_string(play_time), 0, 0, eng::kSystemFontBold, 16, 0, "center", view.get());
        countdown->name = "simulated_ad_countdown";
        countdown->fill = {0, 0, 0, 1};
    }
    auto area = eng::new_rect(W / 2 - 20, top + 20, kCloseTouchSide, kCloseTouchSide, view.get());
    area->name = "simulated_ad_close";
    area->alpha = 0;
    // An object with alpha 0 would otherwise get no touches, and this square is meant to be felt,
    // not seen.
    area->isHitTestable = true;
    std::weak_ptr<SimulatedAd> weak = weak_from_this();
    area->add_touch_listener([weak](eng::TouchEvent& e) {
        if (e.phase == eng::TouchPhase::Began)
            if (auto me = weak.lock()) me->end(false);
        return true;
    });
    close_mark = area;
    auto disc = eng::new_circle(W / 2 - 20, top + 20, 15, view.get());
    disc->name = "simulated_ad_close_disc";
    disc->fill = {1, 1, 1, 1};
    disc->stroke = {0, 0, 0, 1};
    disc->strokeWidth = 2;
    auto x = eng::new_text("X", W / 2 - 20, top + 20, eng::kSystemFontBold, 16, 0, "center", view.get());
    x->name = "simulated_ad_x";
    x->fill = {0, 0, 0, 1};

    view->x = mt.center_x();
    view->y = mt.center_y();
    view->to_front();

    if (is_video) {
        // Three runs match the initial play_time of 3: the text goes 2, 1, 0 and the ad ends with
        // success after 3000 ms. Changing one of the two numbers alone would end the ad early in
        // the count or never.
        play_timer = eng::rt().timers.after(
            kCountdownStepMs,
            [weak](const eng::TimerEvent&) {
                auto me = weak.lock();
                if (!me || me->ended) return;
                --me->play_time;
                if (me->countdown) me->countdown->set_text(std::to_string(me->play_time));
                if (me->play_time <= 0) me->end(true);
            },
            3);
        auto strip = eng::new_rounded_rect(0, H / 2 - 10, 40, 16, 4, view.get());
        strip->fill = {1, 1, 1, 1};
        counter = eng::new_text("0", 0, H / 2 - 10, eng::kSystemFontBold, 10, 0, "center", view.get());
        counter->name = "simulated_ad_counter";
        counter->fill = {0, 0, 0, 1};
        // A count of 0 repeats without end, so this timer stops only when `destroy` cancels it.
        content_timer = eng::rt().timers.after(
            kBurstEveryMs,
            [weak](const eng::TimerEvent&) {
                if (auto me = weak.lock(); me && !me->ended) me->burst();
            },
            0);
    } else {
        still_content();
    }

    // Announced last, when the view and timers exist, so a handler of the event meets a complete
    // ad.
    if (ad_type == "rewarded_video")
        lib_ads::send({lib_ads::AdEventName::video, lib_ads::AdAction::displayed, {}, {}, provider, {}});
    else
        lib_ads::send({lib_ads::AdEventName::interstitial, lib_ads::AdAction::displayed, {}, {}, provider, {}});
    module().ready[ad_type] = false;
}

eng::Obj SimulatedAd::new_shape(int n, double r, double x, double y, double rotation) {
    eng::Obj o;
    if (n % 3 == 0) {
        // The square's diagonal is 2r, so it fits the circle of radius r at any rotation and the
        // bounds in `draw_shape` hold for both kinds. For r = 50 the side is 70.71 and the
        // diagonal 100.
        const double side = 1.4142 * r;
        o = eng::new_rect(x, y, side, side, content.get());
        o->rotation = rotation;
    } else {
        o = eng::new_circle(x, y, r, content.get());
    }
    o->fill = random_colour();
    return o;
}

// One random draw kept as plain values, so that `burst` can repeat the same shape at the same
// place.
struct ShapeDraw {
    double r, x, y, rotation;
};

static ShapeDraw draw_shape(double W, double H) {
    auto& rnd = eng::rt().cosmetic;
    ShapeDraw d;
    d.r = double(rnd.range(30, 60));
    // The radius is taken off each edge to keep the shape on the screen: with W = 320 and r = 40,
    // x lies between -120 and 120. The extra 50 in y keeps shapes below the title's strip at the
    // top.
    d.x = double(rnd.range(std::llround(-(W / 2 - d.r)), std::llround(W / 2 - d.r)));
    d.y = double(rnd.range(std::llround(-H / 2 + d.r + 50), std::llround(H / 2 - d.r)));
    d.rotation = 20.0 * double(rnd.range(0, 18));
    return d;
}

void SimulatedAd::still_content() {
    for (int i = 0; i < kShapes; ++i) {
        const ShapeDraw d = draw_shape(W_, H_);
        // The counter runs from 1 to 10 here, so shapes 3, 6 and 9 are squares and the other seven
        // circles.
        new_shape(++shape_counter_, d.r, d.x, d.y, d.rotation);
    }
}

// Puts ten copies of one shape at the same spot, spread evenly over the duration, each growing
// from a tenth to full size and then vanishing. With a duration of 2000 the copies start at 0,
// 200, ... 1800 ms. They share the number n and so the kind of shape, but each draws its own
// colour.
void SimulatedAd::burst() {
    const ShapeDraw d = draw_shape(W_, H_);
    const int n = ++shape_counter_;
    const double duration = double(eng::rt().cosmetic.range(1000, 3000));
    std::weak_ptr<SimulatedAd> weak = weak_from_this();
    for (int k = 0; k < kShapes; ++k) {
        // The callback needs its own timer's id, which is known only once the timer has been made,
        // so both sides share this cell.
        auto id = std::make_shared<eng::TimerId>(0);
        *id = eng::rt().timers.after(k * duration / kShapes, [weak, d, n, duration, id] {
            auto me = weak.lock();
            if (!me || me->ended) return;
            // A fired timer leaves the set, which therefore holds only the pending ones that
            // `destroy` has to cancel.
            me->shape_timers_.erase(*id);
            eng::Obj s = me->new_shape(n, d.r, d.x, d.y, d.rotation);
            s->xScale = s->yScale = 0.1;
            s->isVisible = true;
            std::weak_ptr<eng::DisplayObject> ws = s;
            eng::tween::to(s, {{"xScale", 1}, {"yScale", 1}}, duration, 0, "outSine", [ws] {
                if (auto o = ws.lock()) o->remove_self();
            });
        });
        shape_timers_.insert(*id);
    }
    if (counter) counter->set_text(std::to_string(content->num_children()));
}

void SimulatedAd::end(bool success) {
    if (ended) return;
    // `destroy` removes the ad from the module's list, perhaps its last owner; this pointer keeps
    // the object alive until the method returns.
    auto keep = shared_from_this();
    const bool override_mode = module().loaded;
    if (ad_type == "rewarded_video") {
        // The override mode works without road maps, so it raises the event itself and asks for
        // the next video at once, ready again after 2000 ms. Otherwise the core hears the end
        // through `send` and decides on the next load.
        if (override_mode) {
            eng::rt().events.dispatch("rewarded_video_event",
                                      Value::record({{"action", "playback_ended"}, {"success", success}}));
            preload("rewarded_video", true);
        } else {
            lib_ads::send({lib_ads::AdEventName::video, lib_ads::AdAction::playback_ended, success, {}, provider, {}});
        }
    } else {
        lib_ads::send({lib_ads::AdEventName::interstitial, lib_ads::AdAction::closed, {}, {}, provider, {}});
        if (override_mode) {
            eng::rt().events.dispatch("interstitialClose");
            preload("interstitial", true);
        }
    }
    destroy();
}

// The ended mark comes first, so any callback that still runs returns without touching the view.
// Timers and tweens are stopped while the shapes still exist, and only then is the view removed
// and the back key given back.
void SimulatedAd::destroy() {
    ended = true;
    auto& timers = eng::rt().timers;
    timers.cancel(play_timer);
    timers.cancel(content_timer);
    for (auto id : shape_timers_) timers.cancel(id);
    shape_timers_.clear();
    if (content)
        for (const auto& c : content->children()) eng::cancel_object_tweens(c.get());
    if (view) view->remove_self();
    view = nullptr;
    content = nullptr;
    hold_.release();
    auto& open = module().open;
    open.erase(std::remove(open.begin(), open.end(), shared_from_this()), open.end());
}

}  // namespace simulated_ads
