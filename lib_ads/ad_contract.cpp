/*
 * Translates ad and plug-in events between typed structs and the loose records the dispatcher
 * carries, and answers which calls an adapter offers. Two constant tables pair each enum value
 * with its text and serve both directions, so writing and reading cannot drift apart. A typed
 * AdEvent goes out through send, which builds the record with to_value; from_value checks such a
 * record on the way back in.
 */
#include "lib_ads/ad_contract.hpp"

#include "engine/runtime.hpp"

namespace lib_ads {

using eng::Value;

// offers looks hook calls up in this table, so a call added to Adapter without a row here is
// reported as not offered. The array size is repeated in the header's declaration and must change
// with it.
const HookMember kHookMembers[12] = {
    {"load_interstitial", &Adapter::load_interstitial},
    {"show_interstitial", &Adapter::show_interstitial},
    {"load_video", &Adapter::load_video},
    {"show_video", &Adapter::show_video},
    {"load_rewarded_video", &Adapter::load_rewarded_video},
    {"show_rewarded_video", &Adapter::show_rewarded_video},
    {"load_banner", &Adapter::load_banner},
    {"hide_banner", &Adapter::hide_banner},
    {"destroy_banner", &Adapter::destroy_banner},
    {"load_panel", &Adapter::load_panel},
    {"show_panel", &Adapter::show_panel},
    {"hide_panel", &Adapter::hide_panel},
};

// Four members outside the table are tested by name first. An unknown name gives false, and so
// does "provider", which is no call.
bool offers(const Adapter& a, std::string_view member) {
    if (member == "init") return bool(a.init);
    if (member == "is_rewarded_video_ready") return bool(a.is_rewarded_video_ready);
    if (member == "onSystemEvent") return bool(a.onSystemEvent);
    if (member == "test") return bool(a.test);
    for (const auto& m : kHookMembers)
        if (m.name == member) return bool(a.*m.member);
    return false;
}

namespace {

// The value is a plain int so that one pair of lookup templates serves both enums.
struct Named {
    std::string_view text;
    int value;
};
// An enum value without a row turns into empty text on the way out and is never recognised on the
// way in.
constexpr Named kNames[] = {{"interstitial_event", int(AdEventName::interstitial)},
                            {"video_event", int(AdEventName::video)},
                            {"banner_event", int(AdEventName::banner)},
                            {"panel_event", int(AdEventName::panel)},
                            {"native_ad_event", int(AdEventName::native_ad)}};
constexpr Named kActions[] = {{"preload", int(AdAction::preload)},    {"displayed", int(AdAction::displayed)},
                              {"closed", int(AdAction::closed)},      {"playback_ended", int(AdAction::playback_ended)},
                              {"show", int(AdAction::show)},          {"clicked", int(AdAction::clicked)},
                              {"is_loaded", int(AdAction::is_loaded)}};

template <size_t N>
std::optional<int> lookup(const Named (&table)[N], std::string_view text) {
    for (const auto& n : table)
        if (n.text == text) return n.value;
    return std::nullopt;
}

// The returned view points into a string literal, so it stays valid after the call.
template <size_t N>
std::string_view text_of(const Named (&table)[N], int value) {
    for (const auto& n : table)
        if (n.value == value) return n.text;
    return "";
}

std::string text_or_empty(const Value& v) { return text_form(v).value_or(""); }

}  // namespace

std::optional<std::string> text_form(const Value& v) {
    if (v.is_text()) return v.as_text();
    if (v.is_number()) return eng::number_to_string(v.as_number());
    return std::nullopt;
}

std::string_view event_name(AdEventName n) { return text_of(kNames, int(n)); }
std::optional<AdEventName> ad_event_name(std::string_view text) {
    // The cast is sound because each number in the table was made from the same enum.
    if (auto v = lookup(kNames, text)) return AdEventName(*v);
    return std::nullopt;
}
std::string_view action_name(AdAction a) { return text_of(kActions, int(a)); }
std::optional<AdAction> ad_action(std::string_view text) {
    if (auto v = lookup(kActions, text)) return AdAction(*v);
    return std::nullopt;
}

Value AdEvent::to_value() const {
    Value v = Value::record({{"name", event_name(name)}, {"action", action_name(action)}});
    // An unset success is left out rather than written as false, so a reader can tell "no result
    // given" from a failure. The provider is written even when empty.
    if (success) v.set("success", *success);
    if (info) v.set("info", *info);
    v.set("provider", provider);
    if (!_event.is_nil()) v.set("_event", _event);
    return v;
}

std::optional<AdEvent> AdEvent::from_value(const Value& r) {
    auto name = ad_event_name(r["name"].as_text());
    auto action = ad_action(r["action"].as_text());
    if (!name || !action) return std::nullopt;
    AdEvent e;
    e.name = *name;
    e.action = *action;
    // Only nil leaves success unset; a stored false arrives as a set false.
    if (!r["success"].is_nil()) e.success = r["success"].truthy();
    e.info = text_form(r["info"]);
    e.provider = text_or_empty(r["provider"]);
    e._event = r["_event"];
    return e;
}

// The dispatch name and the record's "name" field come from the same table row, so they agree.
void send(const AdEvent& e) { eng::rt().events.dispatch(event_name(e.name), e.to_value()); }

// Unlike AdEvent::from_value this rejects nothing: unusable fields become empty text, and checking
// them is left to the receiver.
PluginEvent PluginEvent::from_value(const Value& r) {
    PluginEvent e;
    e.name = text_or_empty(r["name"]);
    e.provider = text_or_empty(r["provider"]);
    e.type = text_or_empty(r["type"]);
    e.status = text_or_empty(r["status"]);
    e.info = text_form(r["info"]);
    e.raw = r;
    return e;
}

// raw is not written back, so fields of the received record beyond these five do not survive a
// round trip.
Value PluginEvent::to_value() const {
    Value v = Value::record({{"name", name}, {"provider", provider}, {"type", type}, {"status", status}});
    if (info) v.set("info", *info);
    return v;
}

}  // namespace lib_ads
