// The contract between the ad core and the ad network adapters, written once for both sides.
//
// An adapter is a record of optional members: an empty member means the network does not serve
// that call, and the core tests every member for presence before it calls it (it calls none
// unconditionally). The core passes an adapter its init parameters and, to every load, show,
// readiness and hide call, the hook (the ad unit record of the settings document, ids in their
// text form).
//
// An adapter answers through the engine's global event dispatcher: its native plug-in sends a
// plug-in event (`PluginEvent`), and the adapter turns it into an ad event (`AdEvent`) under the
// name of the unit it belongs to, which the core hears. What the core relies on: a "preload"
// answer counts only while the core awaits one and only from the awaited provider; "displayed"
// and "closed" follow each show; a failed banner "show" moves the core to the next banner hook.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/display.hpp"
#include "engine/value.hpp"

namespace lib_ads {

using HookCall = std::function<void(const eng::Value& hook)>;

struct Adapter {
    std::string provider;  // the provider id ("admob"); its analytics category is "ads_" + it

    // Once per provider after each parse of the settings (the adapter ignores all but the first).
    std::function<void(const eng::Value& init_params)> init;
    // Interstitials ("interstitial" hooks) and skippable videos in the interstitial unit
    // ("interstitial_video" hooks): answered by interstitial_event "preload", then "displayed"
    // and "closed" after a show.
    HookCall load_interstitial, show_interstitial, load_video, show_video;
    // Rewarded videos: video_event "preload", "displayed", "playback_ended" (or "closed").
    HookCall load_rewarded_video, show_rewarded_video;
    std::function<bool(const eng::Value& hook)> is_rewarded_video_ready;
    // Banners are shown as soon as they have loaded: banner_event "show" answers a load. The
    // hide and destroy calls also come when no banner is shown.
    HookCall load_banner, hide_banner, destroy_banner;
    HookCall load_panel, show_panel, hide_panel;
    // Every system event (the engine's "system" record with its type), also before init.
    std::function<void(const eng::Value& system_event)> onSystemEvent;
    // The adapter's debug panel at (x, y); nothing in the game builds one.
    std::function<eng::GroupPtr(double x, double y)> test;
};

// The members that take a hook, by their names (the scripted adapters and the debug dumps name
// them so).
struct HookMember {
    std::string_view name;
    HookCall Adapter::*member;
};
extern const HookMember kHookMembers[12];
// Whether the adapter offers the member of that name (any member, not only the hook calls).
bool offers(const Adapter& a, std::string_view member);

// --- Ad events -----------------------------------------------------------------------------------

enum class AdEventName { interstitial, video, banner, panel, native_ad };
// "interstitial_event", "video_event", "banner_event", "panel_event", "native_ad_event".
std::string_view event_name(AdEventName n);
std::optional<AdEventName> ad_event_name(std::string_view text);

// The house ads also send "clicked" and "is_loaded", which the core ignores.
enum class AdAction { preload, displayed, closed, playback_ended, show, clicked, is_loaded };
std::string_view action_name(AdAction a);
std::optional<AdAction> ad_action(std::string_view text);

struct AdEvent {
    AdEventName name = AdEventName::interstitial;
    AdAction action = AdAction::preload;
    std::optional<bool> success;      // with "preload", "show" and "playback_ended"
    std::optional<std::string> info;  // a failed interstitial or native-ad load: the plug-in's text
    std::string provider;             // the adapter's provider id, exactly the hook's p
    eng::Value _event;                // the event it was made from; nil when the adapter made it itself

    // The record the dispatcher carries: name, action, success, info, provider, _event (absent
    // fields left out).
    eng::Value to_value() const;
    // The event read back with checked accessors: none for a record that is no ad event (an
    // unknown name or action); a success that is no boolean counts by its truth, an info or
    // provider that is a number by its text form, anything else as absent.
    static std::optional<AdEvent> from_value(const eng::Value& record);
};

// Dispatches the ad event on the global dispatcher under its name.
void send(const AdEvent& e);

// --- Plug-in events ------------------------------------------------------------------------------

// What a network's native side sends: "AdmobEvent" from "admob", of type "interstitial",
// "banner", "rewardedVideo", "native_ad" (some networks also "init", "panelView"), with a status
// and an optional failure text. The texts are read with checked accessors (a number in its text
// form, anything else empty), so a wrong type never reaches an adapter's table as garbage.
struct PluginEvent {
    std::string name, provider, type, status;
    std::optional<std::string> info;
    eng::Value raw;  // the record as received, for the ad event's _event

    static PluginEvent from_value(const eng::Value& record);
    eng::Value to_value() const;
};

// A server or plug-in value in its text form: texts as they are, numbers in their shortest
// form, anything else none.
std::optional<std::string> text_form(const eng::Value& v);

}  // namespace lib_ads
