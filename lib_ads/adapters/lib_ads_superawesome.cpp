/*
 * Passes interstitial, skippable and rewarded video requests to the SuperAwesome plug-in, each
 * with the hook's pid. Loads and shows go through ready_to_call, which logs, checks and reports
 * the request before the plug-in is called by name. Whether a rewarded video is loaded is asked of
 * the plug-in for that pid, so no state of it is kept here. Events are translated by a mapping
 * that departs from the base one in several rows, and init also passes the test mode and parental
 * gate settings on.
 */
#include "lib_ads/adapters/lib_ads_superawesome.hpp"

#include "lib_ads/test_panel.hpp"

namespace lib_ads_superawesome {

using eng::Value;

// Builds the event table by narrowing the base mapping to two types and then adjusting its rows.
// For interstitials the event "opened" is renamed to "displayed"; for rewarded videos the
// "show_video_aborted" row goes, and a "closed" event is mapped to "rewarded_closed" with the name
// video and the action closed. Unlike the spec builder it stands outside the unnamed namespace, so
// code elsewhere can link to it.
lib_ads::Mapping superawesome_mapping() {
    using N = lib_ads::AdEventName;
    using A = lib_ads::AdAction;
    lib_ads::Mapping m = lib_ads::Mapping::base();
    // The adapter keeps no rewarded flag. A rewarded "closed" reaches the core as such: without a finished playback
    // first, the core counts it as a failed end.
    m.only_types({"interstitial", "rewardedVideo"})
        .rename("interstitial", "opened", "displayed")
        .drop("rewardedVideo", "show_video_aborted")
        .without_flags("rewardedVideo")
        .add(lib_ads::mapping_row("rewardedVideo", "closed", "rewarded_closed", N::video, A::closed));
    return m;
}

namespace {

lib_ads::NetworkSpec superawesome_spec() {
    lib_ads::NetworkSpec s;
    s.provider = "superawesome";
    s.tag = "LIB_ADS_SUPERAWESOME";
    s.event_name = "SuperawesomeEvent";
    s.dump_title = "SUPERAWESOME ADS EVENT:";
    s.mapping = superawesome_mapping();
    return s;
}

}  // namespace

// The slots are hidden by the methods of the same names and have to be reached through Adapter::.
// The wrappers hold a bare this, so they are valid only as long as the adapter.
// Adapter::onSystemEvent is not assigned here, unlike the slots for the ad calls.
SuperAwesomeAdapter::SuperAwesomeAdapter() : NetworkAdapter(superawesome_spec()) {
    Adapter::init = [this](const Value& p) { init(p); };
    Adapter::load_interstitial = [this](const Value& h) { load_interstitial(h); };
    Adapter::show_interstitial = [this](const Value& h) { show_interstitial(h); };
    Adapter::load_video = [this](const Value& h) { load_video(h); };
    Adapter::show_video = [this](const Value& h) { show_video(h); };
    Adapter::load_rewarded_video = [this](const Value& h) { load_rewarded_video(h); };
    Adapter::show_rewarded_video = [this](const Value& h) { show_rewarded_video(h); };
    Adapter::is_rewarded_video_ready = [this](const Value& h) { return is_rewarded_video_ready(h); };
    Adapter::test = [this](double x, double y) { return test_panel(x, y); };
}

std::shared_ptr<SuperAwesomeAdapter> make() { return std::make_shared<SuperAwesomeAdapter>(); }

// Needs no id and ignores its parameters, so the first call that passes begin_init completes it,
// with or without a plug-in.
void SuperAwesomeAdapter::init(const Value&) {
    if (!begin_init()) return;
    initialized = true;
    analytics("init");
    if (has_plugin()) {
        call("init");
        // Sent in both states, with false when the setting is absent. The parental gate below is
        // sent only to switch it on; otherwise the plug-in keeps its own default.
        call("set_test_mode", {setting_or("ads_test_mode", false)});
        if (setting("parental_gate").is_true() && plugin_offers("set_parental_gate_mode"))
            call("set_parental_gate_mode", {true});
    }
    register_listener();
}

// Common gate of the loads and shows; member is the name to log and action the analytics event.
// The order decides what gets counted: a hook without a pid is logged but not reported, while one
// with a pid is reported even when there is no plug-in and the result is false. After true, the
// caller may use hook["pid"] and call the plug-in.
bool SuperAwesomeAdapter::ready_to_call(std::string_view member, std::string_view action, const Value& hook) {
    debug(member);
    if (!hook.has("pid")) return false;
    analytics(action);
    return has_plugin();
}

void SuperAwesomeAdapter::load_interstitial(const Value& hook) {
    if (ready_to_call("load_interstitial", "interstitial_load", hook)) call("load_interstitial", {hook["pid"]});
}

void SuperAwesomeAdapter::show_interstitial(const Value& hook) {
    if (ready_to_call("show_interstitial", "interstitial_show", hook)) call("show_interstitial", {hook["pid"]});
}

// Skippable videos are reported under the interstitial actions, so analytics counts both kinds
// together. The plug-in's plain load_video is the rewarded one.
void SuperAwesomeAdapter::load_video(const Value& hook) {
    if (ready_to_call("load_video", "interstitial_load", hook)) call("load_skippable_video", {hook["pid"]});
}

void SuperAwesomeAdapter::show_video(const Value& hook) {
    if (ready_to_call("show_video", "interstitial_show", hook)) call("show_skippable_video", {hook["pid"]});
}

void SuperAwesomeAdapter::load_rewarded_video(const Value& hook) {
    if (ready_to_call("load_rewarded_video", "rewarded_load", hook)) call("load_video", {hook["pid"]});
}

bool SuperAwesomeAdapter::is_rewarded_video_ready(const Value& hook) {
    // The tests run left to right, so the plug-in is asked only when it is loaded and there is a
    // pid to ask about. The answer holds for that pid alone.
    const bool ready = has_plugin() && hook.has("pid") && ask("is_video_loaded", {hook["pid"]});
    debug("is_rewarded_video_ready: " + lib_ads::bool_text(ready));
    return ready;
}

void SuperAwesomeAdapter::show_rewarded_video(const Value& hook) {
    if (!ready_to_call("show_rewarded_video", "rewarded_show", hook)) return;
    // Asks directly, since ready_to_call has already made sure of the plug-in and the pid. The
    // show is in analytics by now, so one that ends in the debug line below is counted as well. A
    // pid with no text form is logged as an empty string.
    if (ask("is_video_loaded", {hook["pid"]}))
        call("show_video", {hook["pid"]});
    else
        debug("Rewarded not ready " + lib_ads::text_form(hook["pid"]).value_or(""));
}

eng::GroupPtr SuperAwesomeAdapter::test_panel(double x, double y) {
    const auto entry = test_panel_params();
    if (!entry) return nullptr;
    const Value interstitial = (*entry)["interstitial_params"], video = (*entry)["video_params"],
                rewarded = (*entry)["rewarded_video_params"];
    // Logs the plug-in's yes or no for one hook. Each button takes a copy of this lambda and of
    // its Value, because both locals end with this function.
    auto ready_line = [this](std::string_view what, std::string_view fn, const Value& hook) {
        debug(std::string(what) + lib_ads::bool_text(ask(fn, {hook["pid"]})));
    };
    lib_ads::PanelLayout layout;
    layout.first_y = 0;
    lib_ads::TestPanel panel(x, y, layout);
    panel.button("Init", [this, interstitial] { init(interstitial); });
    panel.gap();
    panel.button("Load interstitial", [this, interstitial] { load_interstitial(interstitial); });
    panel.button("Show interstitial", [this, interstitial] { show_interstitial(interstitial); });
    panel.button("Interstitial ready", [ready_line, interstitial] {
        ready_line("interstitial ready: ", "is_interstitial_loaded", interstitial);
    });
    panel.gap();
    panel.button("Load video", [this, video] { load_video(video); });
    panel.button("Show video", [this, video] { show_video(video); });
    panel.button("Video ready",
                 [ready_line, video] { ready_line("skippable video ready: ", "is_skippable_video_loaded", video); });
    panel.gap();
    panel.button("Load rewarded", [this, rewarded] { load_rewarded_video(rewarded); });
    panel.button("Show rewarded", [this, rewarded] { show_rewarded_video(rewarded); });
    panel.button("Rewarded ready",
                 [this, rewarded] { debug("video ready: " + lib_ads::bool_text(is_rewarded_video_ready(rewarded))); });
    // The switches below exist on some versions of the plug-in only: call() tests for them.
    panel.gap();
    panel.button("Parental gate on", [this] { call("set_parental_gate_mode", {true}); });
    panel.button("Parental gate off", [this] { call("set_parental_gate_mode", {false}); });
    panel.gap();
    panel.button("Test mode on", [this] { call("set_test_mode", {true}); });
    panel.button("Test mode off", [this] { call("set_test_mode", {false}); });
    panel.gap();
    panel.button("Check webview", [this] { call("check_webview"); });
    // The toggle's state lives with this panel and starts off.
    auto webview_check = std::make_shared<bool>(false);
    // The press handler has to relabel the button that is only created by the call it is passed
    // to. It therefore shares this holder, which is filled in once button() returns. The holder
    // keeps a bare pointer and does not own the button, so the button must stay at that address
    // while it can be pressed.
    auto toggle = std::make_shared<eng::LabelButton*>(nullptr);
    *toggle = &panel.button("Enable webview chk", [this, webview_check, toggle] {
        *webview_check = !*webview_check;
        // The state is flipped before it is sent, so the first press turns false into true, sends
        // true and changes the label to "Disable webview chk"; the second sends false and restores
        // the first label.
        call("set_webview_check", {*webview_check});
        lib_ads::set_label(**toggle, *webview_check ? "Disable webview chk" : "Enable webview chk");
    });
    return panel.group();
}

}  // namespace lib_ads_superawesome
