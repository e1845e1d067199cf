// The core's ad settings document: validation, the provider set, the parse into road maps and
// provider records (applying a document is the lifecycle's: lib_ads_v2_lifecycle.cpp).
#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/load_save.hpp"
#include "frame/utils.hpp"
#include "lib_ads/adapter_registry.hpp"
#include "lib_ads/lib_ads_config.hpp"
#include "lib_ads/lib_ads_utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"

namespace lib_ads {

using eng::Value;

namespace {

// Turns an ad settings document into the state the schedulers work on. validate_settings checks a
// document's app id and hook list and makes the priorities numeric in place. parse_settings then
// works from the settings, the provider set and the disabled flags already held in state(), so
// those must be in place first. It filters and renames copies of the hooks, then rebuilds the
// provider records and one sorted road map per unit. Each parse clears both collections, so no
// pointer to a provider record or road map may be kept across it.
void log(const std::string& m) { utils::debug_log("LIB_ADS_V2", m); }

// Joined with a provider id to make the module name: "admob" gives "lib_ads.lib_ads_admob".
constexpr const char* kModulePrefix = "lib_ads.lib_ads_";

// Run-time keys of a road map's hooks: a server's par must not make an unloaded hook look
// loaded or shown.
bool run_time_key(std::string_view k) { return k == "displayed" || k == "success" || k == "last_try"; }

// Ids reach the adapters in their text form; an id of another type counts as absent.
void ids_as_text(Value& hook) {
    for (const char* k : {"pid", "sid", "tid"}) {
        // Absent ids are skipped so that no empty keys are added: ids_of and sid_list test with
        // has().
        const Value& v = hook[k];
        if (v.is_nil()) continue;
        if (auto t = text_form(v))
            hook.set(k, *t);
        else
            hook.erase(k);
    }
}

std::string text_or_empty(const Value& v) { return text_form(v).value_or(""); }

// The field of a record to change in place; null for a missing key or no record.
Value* field_mut(Value* rec, std::string_view key) {
    // Null is accepted so that lookups can be nested, as validate_settings does for the platform's
    // list inside "s"; a missing outer key simply yields null again.
    if (!rec || !rec->is_record()) return nullptr;
    for (auto& [k, v] : rec->fields_mut())
        if (k == key) return &v;
    return nullptr;
}

// The provider id after the document's renames: the old mobvista and superawesome integrations
// are off (no such provider exists), their successors take the plain names, and a Chartboost
// hook with a tid is one of our house ads. A successor keeps the id the document gave it in
// p_orig, so whoever reads the hook can still tell which integration the server meant.
void remap(Value& hook) {
    // The chain compares the id as the document gave it, so a rename is not renamed again:
    // "mobvista3" becomes "mobvista" and does not go on to "mobvista_disabled".
    std::string p = text_or_empty(hook["p"]);
    if (p == "mobvista") {
        p = "mobvista_disabled";
    } else if (p == "mobvista3") {
        hook.set("p_orig", p);
        p = "mobvista";
    } else if (p == "chartboost" && !text_or_empty(hook["tid"]).empty()) {
        p = "kavuro";
        // The tid takes the place of both pid and sid, whatever they held. It must already be text
        // here, which is why parse_settings runs ids_as_text before this.
        hook.set("pid", hook["tid"]);
        hook.set("sid", hook["tid"]);
    } else if (p == "superawesome") {
        p = "superawesome_disabled";
    } else if (p == "superawesome2") {
        hook.set("p_orig", p);
        p = "superawesome";
    }
    // Written even when nothing was renamed, so a hook with no usable p leaves with an empty text
    // and later reads of p find a text.
    hook.set("p", p);
}

Value ids_of(const Value& hook) {
    Value ids = Value::record();
    for (const char* k : {"pid", "sid", "tid"})
        if (hook.has(k)) ids.set(k, hook[k]);
    return ids;
}

// A list even for one id, because the adcolony and vungle records gather the sids of all their
// hooks: parse_settings starts with this list and pushes the later ones onto it.
Value sid_list(const Value& hook) {
    Value list = Value::list();
    if (hook.has("sid")) list.push(hook["sid"]);
    return list;
}

// Fills gaps in a hook from the JSON text in its par field. Text that does not parse to a record
// leaves the hook as it was.
void merge_par(Value& hook) {
    const Value& par = hook["par"];
    if (!par.is_text() || par.as_text().empty()) return;
    Value extra = eng::parse_json(par.as_text());
    if (!extra.is_record()) return;
    for (const auto& [k, v] : extra.fields()) {
        if (run_time_key(k)) continue;
        const Value& have = hook[k];
        // The hook's own value wins unless it is missing or false. With par {"cap":3}, a hook
        // without a cap gets 3, while a hook with cap 2 keeps 2.
        if (have.is_nil() || (have.is_bool() && !have.as_bool())) hook.set(k, v);
    }
    // Ids that came in through par have not been converted yet.
    ids_as_text(hook);
}

}  // namespace

std::string_view unit_name(Unit u) {
    switch (u) {
        case Unit::banner:
            return "banner";
        case Unit::interstitial:
            return "interstitial";
        case Unit::video:
            return "video";
        case Unit::panel:
            return "panel";
    }
    return "";
}

// Searches through unit_name, so the two directions cannot drift apart; an unknown name gives
// nullopt.
std::optional<Unit> unit_from_name(std::string_view name) {
    for (Unit u : kUnits)
        if (unit_name(u) == name) return u;
    return std::nullopt;
}

// Both interstitial types share one road map. A hook of an unlisted type joins no road map, though
// parse_settings still makes a provider record for it.
std::optional<Unit> unit_of_hook_type(std::string_view ty) {
    if (ty == "interstitial" || ty == "interstitial_video") return Unit::interstitial;
    if (ty == "rewarded_video") return Unit::video;
    if (ty == "banner") return Unit::banner;
    if (ty == "panel") return Unit::panel;
    return std::nullopt;
}

// A snapshot for debug dumps: optional fields are left out when unset, and mode appears only while
// the deferred hooks are being tried.
Value RoadMap::to_value() const {
    Value list = Value::list();
    for (const auto& h : hooks) list.push(h);
    Value v = Value::record({{"hooks", list}, {"counter", counter}});
    if (starting_id) v.set("starting_id", *starting_id);
    if (listen_to) v.set("listen_to", *listen_to);
    if (last_provider_shown) v.set("last_provider_shown", *last_provider_shown);
    if (skipped) {
        Value list = Value::list();
        for (int i : *skipped) list.push(i);
        v.set("skipped", list);
    }
    if (mode_skipped) v.set("mode", "skipped");
    return v;
}

// Accepts numbers written as text, since documents may carry either form; other types, booleans
// included, give nullopt.
std::optional<double> number_of(const Value& v) {
    if (v.is_number()) return v.as_number();
    if (v.is_text()) return load_save::to_number(v.as_text());
    return std::nullopt;
}

std::map<std::string, std::string> provider_set_for(const Value& settings) {
    std::map<std::string, std::string> set;
    const std::string mode = settings["ads_provider_mode"].as_text();
    auto add = [&](const std::string& id) { set[id] = kModulePrefix + id; };
    if (mode == "config") {
        const Value enabled = eng::parse_json(lib_ads_config::text());
        for (const auto& [id, on] : enabled[settings["targetPlatform"].as_text()].fields())
            if (on.is_true()) add(id);
    } else if (mode == "fyber") {
        add("fyber");
        add("admob");
    } else if (mode == "appodeal") {
        add("appodeal");
        add("chartboost");
    }
    // Any other mode leaves the set empty, and with an empty set parse_settings removes every hook
    // as having no provider lib.
    return set;
}

// Accepts or refuses a document as a whole: one bad hook fails it. An empty hook list passes.
bool validate_settings(Value& doc) {
    const Value& set = frame::kavuro_settings();
    if (!doc.is_record() || !doc["a"].is_text() || doc["a"] != set["more_games_app_id"]) return false;
    Value* hooks = field_mut(field_mut(&doc, "s"), set["targetPlatform"].as_text());
    if (!hooks) return false;
    if (!hooks->is_list()) return false;
    for (const auto& h : hooks->items())
        if (!h.is_record()) return false;
    // Runs only once every item is known to be a record. Priorities are converted as the loop
    // goes, so a refusal at a later hook leaves the earlier ones already numeric.
    for (auto& h : hooks->items_mut()) {
        for (const char* key : {"p", "pid", "pr", "ty"})
            if (!h[key].truthy()) return false;
        auto pr = number_of(h["pr"]);
        if (!pr) return false;
        h.set("pr", *pr);
    }
    return true;
}

void parse_settings() {
    State& s = state();
    const Value& set = frame::kavuro_settings();
    s.providers_data.clear();
    s.road_map.clear();
    s.hook_names.clear();

    lib_ads_utils::state().gdpr_request = text_form(s.settings["eu"]).value_or("") == "1";

    // Interstitials stay off unless showAds is on and h yields at least one name.
    s.interstitials_disabled = true;
    const Value& h = s.settings["h"];
    if (set["showAds"].is_true() && h.is_text() && !h.as_text().empty()) {
        std::string names;
        // Drops whitespace everywhere, not just around the commas: "a b, c" gives "ab" and "c".
        // The cast is needed because isspace is undefined for negative char values.
        for (char c : h.as_text())
            if (!std::isspace((unsigned char)c)) names += c;
        for (const auto& n : load_save::split(names, ","))
            if (!n.empty()) {
                s.hook_names.insert(n);
                s.interstitials_disabled = false;
            }
    }

    const Value& stored = s.settings["s"][set["targetPlatform"].as_text()];
    // Leaves the unit maps and provider records empty, with the hook names already updated.
    if (!stored.is_list()) return;

    // The backward walk: renames, then the first rule that removes the hook. It works on copies,
    // so the loaded document keeps its own ids for the next parse.
    const bool show_ads = set["showAds"].is_true();
    std::vector<Value> kept;
    // The index is unsigned, so it is tested before it is decremented: three hooks are visited as
    // 2, 1, 0, and an empty list not at all.
    for (size_t i = stored.size(); i-- > 0;) {
        if (!stored.at(i).is_record()) continue;
        Value hook = utils::copy_table(stored.at(i));
        ids_as_text(hook);
        // Must come before the provider set is consulted, which knows only the new names.
        remap(hook);
        const std::string p = hook["p"].as_text();
        const std::string ty = text_or_empty(hook["ty"]);
        const char* reason = nullptr;
        if (!s.provider_set.count(p))
            reason = "no provider lib";
        else if (s.banners_disabled && ty == "banner")
            reason = "banners disabled";
        else if (s.interstitials_disabled && (ty == "interstitial" || ty == "interstitial_video"))
            reason = "interstitials disabled";
        else if (s.check_provider_disabled) {
            // When this callback is set it settles the matter for hooks that got this far, and the
            // showAds rule after it is not reached.
            if (s.check_provider_disabled(p)) reason = "provider disabled";
        } else if (!show_ads && !(ty == "rewarded_video" && s.show_rewarded))
            reason = "ads disabled";
        if (reason) {
            log(std::string("removing hook due to ") + reason + ": " + ty + " " + p);
            continue;
        }
        kept.push_back(std::move(hook));
    }
    // Back to document order, on which the first hook's init ids and the order of equal priorities
    // depend.
    std::reverse(kept.begin(), kept.end());

    // The forward walk, in document order: provider records, units, par.
    const bool simulated = frame::debug_on() && set["force_simulated_ads"].is_true();
    std::map<Unit, std::vector<Value>> units;
    for (auto& hook : kept) {
        const std::string p = hook["p"].as_text();
        const std::string ty = text_or_empty(hook["ty"]);
        // Looked up afresh for each hook, because adding a record can move the others in memory.
        ProviderRecord* rec = provider_record(p);
        if (!rec) {
            ProviderRecord r;
            r.provider = p;
            r.lib = simulated && s.simulated_adapter ? s.simulated_adapter(p) : load_adapter(p);
            r.init_params = ids_of(hook);
            if (p == "appodeal") r.init_params.set(ty, true);
            if (p == "adcolony" || p == "vungle") r.init_params.set("sid", sid_list(hook));
            s.providers_data.push_back(std::move(r));
        } else if (p == "admob" && ty == "interstitial") {
            // An interstitial's ids replace those of an earlier hook: a banner with pid A followed
            // by an interstitial with pid B initialises admob with B. A banner that comes later
            // changes nothing.
            rec->init_params = ids_of(hook);
        } else if (p == "appodeal") {
            rec->init_params.set(ty, true);
        } else if ((p == "adcolony" || p == "vungle") && hook.has("sid")) {
            Value sids = rec->init_params["sid"];
            sids.push(hook["sid"]);
            rec->init_params.set("sid", sids);
        }
        // Done after the provider record is built, so ids found only in par reach the hook but not
        // the init parameters.
        merge_par(hook);
        if (auto unit = unit_of_hook_type(ty)) units[*unit].push_back(std::move(hook));
    }

    // Only units with at least one hook get a road map, so a lookup for the others finds none.
    for (auto& [unit, hooks] : units) {
        RoadMap& rm = s.road_map[unit];
        rm.hooks = std::move(hooks);
        // Stable, so equal priorities keep their document order.
        auto key = [](const Value& hook) {
            // A priority that cannot be read sorts last; lower numbers are tried first.
            return number_of(hook["pr"]).value_or(std::numeric_limits<double>::infinity());
        };
        std::stable_sort(rm.hooks.begin(), rm.hooks.end(),
                         [&](const Value& a, const Value& b) { return key(a) < key(b); });
        reset_road_map(unit);
    }

    if (frame::debug_on()) {
        Value dump = Value::record();
        for (const auto& [unit, rm] : s.road_map) dump.set(unit_name(unit), rm.to_value());
        utils::print_r(dump, "ROAD MAP:");
    }
}

// Starts a new pass by zeroing the show counts and the position. The hooks keep success and
// last_try, so a recent failure is still remembered, and starting_id is left to the caller:
// preload_video clears it beforehand.
void reset_road_map(Unit unit) {
    auto it = state().road_map.find(unit);
    if (it == state().road_map.end()) return;
    RoadMap& rm = it->second;
    for (auto& hook : rm.hooks) hook.set("displayed", 0);
    rm.counter = 0;
    rm.listen_to.reset();
    rm.last_provider_shown.reset();
    rm.skipped.reset();
    rm.mode_skipped = false;
}

// Null for an unknown provider. The pointer is good only until providers_data grows or is cleared.
ProviderRecord* provider_record(std::string_view provider) {
    for (auto& r : state().providers_data)
        if (r.provider == provider) return &r;
    return nullptr;
}

// True guarantees both a record and a non-null lib, which the show and readiness code rely on when
// they dereference them right afterwards.
bool is_provider_ready(std::string_view provider) {
    const ProviderRecord* r = provider_record(provider);
    return r && r->lib && r->initialized;
}

}  // namespace lib_ads
