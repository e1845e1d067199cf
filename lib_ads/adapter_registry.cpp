/*
 * Keeps one table of compiled-in adapters and, in a runtime module, two maps: factories installed
 * in their place and the adapters already made. A load first checks the id against the table, then
 * answers from the made adapters, and only then runs a factory, the installed one before the
 * compiled one. The first load of an id therefore settles its answer, null included, and an
 * install has to come before it. System events and other callers that want every adapter get a
 * list taken from the same map of made adapters.
 */
#include "lib_ads/adapter_registry.hpp"

#include <array>
#include <map>
#include <string>

#include "engine/runtime.hpp"
#include "lib_ads/adapters/lib_ads_adcolony.hpp"
#include "lib_ads/adapters/lib_ads_huawei.hpp"
#include "lib_ads/adapters/lib_ads_avocarrot.hpp"
#include "lib_ads/adapters/lib_ads_startapp.hpp"
#include "lib_ads/adapters/lib_ads_smaato.hpp"
#include "lib_ads/adapters/lib_ads_admob.hpp"
#include "lib_ads/adapters/lib_ads_applovin.hpp"
#include "lib_ads/adapters/lib_ads_appodeal.hpp"
#include "lib_ads/adapters/lib_ads_chartboost.hpp"
#include "lib_ads/adapters/lib_ads_fyber.hpp"
#include "lib_ads/adapters/lib_ads_inmobi.hpp"
#include "lib_ads/adapters/lib_ads_ironsource.hpp"
#include "lib_ads/adapters/lib_ads_kidoz.hpp"
#include "lib_ads/adapters/lib_ads_mobvista.hpp"
#include "lib_ads/adapters/lib_ads_mytarget.hpp"
#include "lib_ads/adapters/lib_ads_onemobile.hpp"
#include "lib_ads/adapters/lib_ads_superawesome.hpp"
#include "lib_ads/adapters/lib_ads_unityads.hpp"
#include "lib_ads/adapters/lib_ads_vungle.hpp"
#include "lib_ads/lib_ads_kavuro.hpp"

namespace lib_ads {

namespace {

// Every id has its adapter in this build. The table allows an id without one (it loads nothing,
// so its hooks are passed over like those of an adapter that never starts).
struct Compiled {
    std::string_view id;
    std::shared_ptr<Adapter> (*make)();
};
std::shared_ptr<Adapter> house_ads() { return lib_ads_kavuro::make_adapter(); }

constexpr Compiled kCompiled[] = {
    {"kavuro", house_ads},
    {"adcolony", [] { return std::shared_ptr<Adapter>(lib_ads_adcolony::make()); }},
    {"admob", [] { return std::shared_ptr<Adapter>(lib_ads_admob::make()); }},
    {"applovin", [] { return std::shared_ptr<Adapter>(lib_ads_applovin::make()); }},
    {"appodeal", [] { return std::shared_ptr<Adapter>(lib_ads_appodeal::make()); }},
    {"avocarrot", [] { return std::shared_ptr<Adapter>(lib_ads_avocarrot::make()); }},
    {"chartboost", [] { return std::shared_ptr<Adapter>(lib_ads_chartboost::make()); }},
    {"fyber", [] { return std::shared_ptr<Adapter>(lib_ads_fyber::make()); }},
    {"huawei", [] { return std::shared_ptr<Adapter>(lib_ads_huawei::make()); }},
    {"inmobi", [] { return std::shared_ptr<Adapter>(lib_ads_inmobi::make()); }},
    {"ironsource", [] { return std::shared_ptr<Adapter>(lib_ads_ironsource::make()); }},
    {"kidoz", [] { return std::shared_ptr<Adapter>(lib_ads_kidoz::make()); }},
    {"mobvista", [] { return std::shared_ptr<Adapter>(lib_ads_mobvista::make()); }},
    {"mytarget", [] { return std::shared_ptr<Adapter>(lib_ads_mytarget::make()); }},
    {"onemobile", [] { return std::shared_ptr<Adapter>(lib_ads_onemobile::make()); }},
    {"smaato", [] { return std::shared_ptr<Adapter>(lib_ads_smaato::make()); }},
    {"startapp", [] { return std::shared_ptr<Adapter>(lib_ads_startapp::make()); }},
    {"superawesome", [] { return std::shared_ptr<Adapter>(lib_ads_superawesome::make()); }},
    {"unityads", [] { return std::shared_ptr<Adapter>(lib_ads_unityads::make()); }},
    {"vungle", [] { return std::shared_ptr<Adapter>(lib_ads_vungle::make()); }},
};

// Built from kCompiled at compile time, so the two lists cannot drift apart and adapter_ids can
// hand out a span into static storage. The order is that of the table, with "kavuro" first.
constexpr auto kIds = [] {
    std::array<std::string_view, std::size(kCompiled)> ids{};
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = kCompiled[i].id;
    return ids;
}();

// The transparent comparator std::less<> lets find take a string_view without building a string. A
// null pointer in `loaded` is a real entry: the id was asked for and no adapter came of it.
struct Registry {
    std::map<std::string, AdapterFactory, std::less<>> installed;
    std::map<std::string, std::shared_ptr<Adapter>, std::less<>> loaded;
};
Registry& registry() { return eng::rt().module<Registry>(); }

// The result points into the static table, so it never dangles. Null means the id is unknown,
// which is different from a known id whose `make` is null.
const Compiled* compiled(std::string_view id) {
    for (const auto& c : kCompiled)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

std::span<const std::string_view> adapter_ids() { return kIds; }

bool is_adapter_id(std::string_view id) { return compiled(id) != nullptr; }

bool install_adapter(std::string_view id, AdapterFactory make) {
    // An empty factory is refused here, so load_adapter can call whatever it finds in `installed`
    // without a test.
    if (!is_adapter_id(id) || adapter_loaded(id) || !make) return false;
    // Installing twice before the first load replaces the earlier factory.
    registry().installed[std::string(id)] = std::move(make);
    return true;
}

bool adapter_loaded(std::string_view id) {
    auto& r = registry();
    // Tests for the entry and not for its pointer, so an id remembered with null counts as loaded.
    return r.loaded.find(id) != r.loaded.end();
}

std::shared_ptr<Adapter> load_adapter(std::string_view id) {
    const Compiled* c = compiled(id);
    // An unknown id leaves before the maps are touched, so it is never remembered as loaded.
    if (!c) return nullptr;
    auto& r = registry();
    if (auto it = r.loaded.find(id); it != r.loaded.end()) return it->second;
    std::shared_ptr<Adapter> a;
    // An installed factory wins even when it returns null: the compiled one is not tried
    // afterwards. If a factory throws, nothing is recorded and the next load tries again.
    if (auto it = r.installed.find(id); it != r.installed.end())
        a = it->second();
    else if (c->make)
        a = c->make();
    if (a && a->provider.empty()) a->provider = std::string(id);
    // A build without the adapter remembers that too: the same answer on every parse.
    r.loaded.emplace(std::string(id), a);
    return a;
}

std::vector<std::shared_ptr<Adapter>> loaded_adapters() {
    std::vector<std::shared_ptr<Adapter>> out;
    // The map gives the adapters sorted by id, not in table order. The returned vector shares
    // ownership, so a caller can go through it while further loads add entries to the map.
    for (const auto& [id, a] : registry().loaded)
        if (a) out.push_back(a);
    return out;
}

}  // namespace lib_ads
