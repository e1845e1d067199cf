// The core's debug test panel: a column that drives the ad core by hand (start it, walk and show
// each unit, rewarded readiness, the timing state, stop it, fetch the settings again).
#include <memory>
#include <string>

#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "lib_ads/test_panel.hpp"

namespace lib_ads {

using eng::Value;

namespace {

void log(const std::string& m) { utils::debug_log("LIB_ADS_V2", m); }

// The places the buttons use: one a document usually lists in h, one it never lists, and the
// rewarded place.
constexpr const char* kScenePlace = "change_scene";
constexpr const char* kBadPlace = "i_am_a_bad_hook_name";
constexpr const char* kVideoPlace = "hookname_1";

std::string video_label(bool ready) { return ready ? "Show video" : "Video not available"; }
std::string keep_hidden_label(bool on) { return std::string("Keep banner hidden ") + (on ? "true" : "false"); }

// Answers rewarded_video_event for one panel's video button. The listener stays for the rest of
// the run, while the panel may be closed: it holds the button weakly, and the alerts still come
// (they are the rewarded flow's own) after the button is gone.
void listen_to_rewarded(const std::shared_ptr<eng::LabelButton>& button) {
    std::weak_ptr<eng::LabelButton> weak = button;
    eng::rt().events.add("rewarded_video_event", std::function<void(const Value&)>([weak](const Value& e) {
                             const std::string action = e["action"].as_text();
                             const bool success = e["success"].is_true();
                             if (action == "preload") {
                                 if (auto b = weak.lock()) set_label(*b, video_label(success));
                             } else if (action == "playback_ended") {
                                 if (success)
                                     eng::show_alert("Thanks", "Thanks for watching.", {"No Problem"});
                                 else
                                     eng::show_alert("Huh", "No prize for you", {"Some other time"});
                                 // Asked even when the panel is gone: it may arm a rewarded preload,
                                 // as the flow after a playback does.
                                 const bool ready = is_video_ready(Value(kVideoPlace)).ready;
                                 if (auto b = weak.lock()) set_label(*b, video_label(ready));
                             }
                         }));
}

}  // namespace

eng::GroupPtr test(double x, double y) {
    TestPanel p(x, y, PanelLayout{0, 25, 10, 0});
    p.button("Init", [] { init(); });
    p.gap();
    p.button("Preload interstitial", [] { preload_interstitial(); });
    p.button("Show interstitial", [] { show_interstitial(Value(kScenePlace)); });
    p.button("Interstitial BAD HOOK", [] { show_interstitial(Value(kBadPlace)); });
    p.gap();
    p.button("Show banner", [] { show_banner(); });
    p.button("Hide banner", [] { hide_banner(); });
    p.button("Show NEXT banner", [] { show_banner(true); });
    auto& keep = p.button(keep_hidden_label(state().keep_banner_hidden), {});
    keep.on_release = [&keep](const eng::ButtonEvent&) {
        state().keep_banner_hidden = !state().keep_banner_hidden;
        set_label(keep, keep_hidden_label(state().keep_banner_hidden));
    };
    p.button("Kavuro banner", [] { show_kavuro_banner(true); });
    p.gap();
    p.button("Show Panel", [] { show_panel(); });
    p.button("Hide Panel", [] { hide_panel(); });
    p.gap();
    p.button("Load video", [] { preload_video(); });
    p.button(video_label(check_is_video_ready(Value(kVideoPlace)).ready), [] {
        if (check_is_video_ready(Value(kVideoPlace)).ready) show_video();
    });
    p.button("Is video ready", [] {
        log(std::string("VIDEO READY: ") + (is_video_ready(Value(kVideoPlace), true).ready ? "true" : "false"));
    });
    p.gap();
    p.button("Change scene", [] { change_scene(Value(kScenePlace)); });
    p.button("Reset times", [] { reset_times(); });
    p.button("Remove ads", [] { remove_ads(); });
    p.button("Print roadmap", [] {
        Value dump = Value::record();
        for (const auto& [unit, rm] : state().road_map) dump.set(unit_name(unit), rm.to_value());
        utils::print_r(dump, "ROAD MAP:");
    });
    p.gap();
    p.button("Download settings", [] { get_remote_settings(); });
    p.gap();
    p.button("Loading screen", [] { show_ad_loading_screen(true); });
    auto buttons = panel_buttons(p.group());
    for (const auto& b : buttons)
        if (label_of(*b) == "Show video" || label_of(*b) == "Video not available") listen_to_rewarded(b);
    return p.group();
}

void reset_times() {
    State& s = state();
    s.global_last_ad_shown = 0;
    // Only in memory: the data file keeps the counters and show times until the next save.
    Value::Record& fields = s.data.fields_mut();
    std::erase_if(fields, [](const eng::Field& f) { return f.second.is_record() || f.second.is_list(); });
}

}  // namespace lib_ads
