/*
 * Plays an ad network from a script: each call on the adapter is logged, then answered with what
 * the script gives for that member. The handle builds the adapter once, filling in the members on
 * offer, and both work on one shared block that holds the script and the call log. The script is
 * read at each call, so new answers take effect without rebuilding the adapter, while its set of
 * members is fixed when it is first built.
 */
#include "lib_ads/scripted_adapter.hpp"

#include "engine/runtime.hpp"
#include "lib_ads/adapter_registry.hpp"

namespace lib_ads {

using eng::Value;

// The handle owns this block; adapter members and delayed answers hold it weakly, so they fall
// silent once the handle is gone.
struct ScriptedAdapter::Shared {
    std::string provider;
    Value script;
    std::vector<Value> calls;
};

namespace {

// The order of the tests decides: a rewarded name is caught first, and whatever matches nothing,
// init included, falls to interstitial.
AdEventName unit_event(std::string_view member) {
    if (member.find("rewarded") != std::string_view::npos) return AdEventName::video;
    if (member.find("banner") != std::string_view::npos) return AdEventName::banner;
    if (member.find("panel") != std::string_view::npos) return AdEventName::panel;
    return AdEventName::interstitial;
}

bool listed(const Value& list, std::string_view member) {
    for (const auto& m : list.items())
        if (m.as_text() == member) return true;
    return false;
}

void answer(const std::weak_ptr<ScriptedAdapter::Shared>& weak, const std::string& member) {
    auto s = weak.lock();
    if (!s) return;
    const Value answers = s->script[member];  // a copy: an answer may change the script
    for (const auto& a : answers.items()) {
        AdEvent e;
        e.name = ad_event_name(a["name"].as_text()).value_or(unit_event(member));
        auto action = ad_action(a["action"].as_text());
        // An unknown action drops this one answer; the rest still play.
        if (!action) continue;
        e.action = *action;
        if (a["success"].is_bool()) e.success = a["success"].as_bool();
        e.info = text_form(a["info"]);
        e.provider = text_form(a["provider"]).value_or(s->provider);
        e._event = a["_event"];
        if (a["inside"].is_true()) {
            send(e);
        } else {
            double delay = std::max(0.0, a["delay"].as_number());
            eng::rt().timers.after(delay, [weak, e] {
                if (weak.lock()) send(e);
            });
        }
    }
}

}  // namespace

ScriptedAdapter::ScriptedAdapter(std::string provider, Value script) : s_(std::make_shared<Shared>()) {
    s_->provider = std::move(provider);
    s_->script = std::move(script);
}

std::shared_ptr<Adapter> ScriptedAdapter::adapter() {
    if (adapter_) return adapter_;
    auto a = std::make_shared<Adapter>();
    a->provider = s_->provider;
    const Value& script = s_->script;
    const bool listed_offers = script["offers"].is_list();
    auto has = [&](std::string_view m, bool by_default) {
        // An explicit list beats the defaults: if it names just "load_banner", even init stays
        // empty.
        return listed_offers ? listed(script["offers"], m) : by_default || script.has(m);
    };
    std::weak_ptr<Shared> weak = s_;
    // Logging comes before answering, so code that runs inside an answer already finds the call in
    // the log.
    auto record = [weak](std::string_view member, const Value& arg) {
        if (auto s = weak.lock()) s->calls.push_back(Value::record({{"member", member}, {"arg", arg}}));
    };
    if (has("init", true))
        a->init = [weak, record](const Value& p) {
            record("init", p);
            answer(weak, "init");
        };
    if (has("onSystemEvent", true))
        a->onSystemEvent = [weak, record](const Value& e) {
            record("onSystemEvent", e);
            answer(weak, "onSystemEvent");
        };
    if (has("is_rewarded_video_ready", false))
        a->is_rewarded_video_ready = [weak, record](const Value& hook) {
            record("is_rewarded_video_ready", hook);
            auto s = weak.lock();
            return s && s->script["is_rewarded_video_ready"].is_true();
        };
    for (const auto& m : kHookMembers) {
        if (!has(m.name, false)) continue;
        std::string name(m.name);
        (*a).*m.member = [weak, record, name](const Value& hook) {
            record(name, hook);
            answer(weak, name);
        };
    }
    adapter_ = a;
    return a;
}

void ScriptedAdapter::set_script(Value script) {
    // Saved before the script is replaced, then put back over whatever offers the new one brings.
    Value offers = s_->script["offers"];
    s_->script = std::move(script);
    if (!offers.is_nil()) s_->script.set("offers", offers);
}

const std::vector<Value>& ScriptedAdapter::calls() const { return s_->calls; }
std::vector<Value> ScriptedAdapter::take_calls() { return std::exchange(s_->calls, {}); }

std::vector<Value> ScriptedAdapter::calls_of(std::string_view member) const {
    std::vector<Value> out;
    for (const auto& c : s_->calls)
        if (c["member"].as_text() == member) out.push_back(c["arg"]);
    return out;
}

std::shared_ptr<ScriptedAdapter> install_scripted_adapter(std::string_view id, Value script) {
    if (!is_adapter_id(id) || adapter_loaded(id)) return nullptr;
    auto handle = std::make_shared<ScriptedAdapter>(std::string(id), std::move(script));
    // The factory shares ownership of the handle, so the script lives at least as long as the
    // factory, even if the caller drops the returned pointer.
    install_adapter(id, [handle] { return handle->adapter(); });
    return handle;
}

}  // namespace lib_ads
