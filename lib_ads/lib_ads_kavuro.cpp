/*
 * Fetches, caches and shows the house ads. A load is a chain of requests, each started once the
 * one before has succeeded: the ad's data, its layout template, then its images one by one; a
 * failing stage ends the load with "noads". Templates and images stay in kCacheDir for later
 * loads. Creative reports through kEventName, and the listener registered by init passes those
 * events to the shared adapter and its mapping. The order is init, load, then show, and a load is
 * good for one show.
 */
#include "lib_ads/lib_ads_kavuro.hpp"

#include <cmath>

#include "engine/crypto.hpp"
#include "engine/files.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/servers.hpp"
#include "frame/utils.hpp"
#include "lib_ads/adapters/adapter_template.hpp"
#include "lib_ads/lib_ads_kavuro_layout.hpp"
#include "lib_ads/lib_ads_kavuro_view.hpp"
#include "lib_ads/lib_ads_utils.hpp"

namespace lib_ads_kavuro {

using eng::Value;

namespace {

void debug(const std::string& m) { utils::debug_log("LIB_ADS_KAVURO", m); }

void analytics(const char* action) {
    lib_ads_utils::log(Value::record({{"category", "ads_kavuro"}, {"action", action}}));
}

std::string text_of(const Value& v) { return lib_ads::text_form(v).value_or(""); }

// Accepts ASCII letters, digits, dot, underscore and hyphen, compared directly so that the locale
// plays no part. An empty name is refused by the last line.
bool allowed_chars(std::string_view name) {
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return !name.empty();
}

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Changes each ".png", not just the last: "a.png" gives "a-hd.png" and "a.png.png" gives
// "a-hd.png-hd.png". The search goes on after the four characters just matched, so it cannot loop
// on its own output.
std::string replace_png(std::string_view s) {
    std::string out;
    size_t at = 0;
    for (size_t f; (f = s.find(".png", at)) != std::string_view::npos; at = f + 4) {
        out += s.substr(at, f - at);
        out += "-hd.png";
    }
    out += s.substr(at);
    return out;
}

// Used for the JSON replies. Images are held to 200 alone in on_asset.
bool accepted(int status) { return status == 200 || status == 304; }

// What a reply decodes to: its JSON record, or nil.
Value decode(const std::string& body) {
    bool ok = false;
    Value v = eng::parse_json(body, &ok);
    return ok ? v : Value();
}

bool reply_success(const Value& v) { return v.is_record() && v["success"].is_true(); }

// The key is the module's adid, so load has to set that field before the first call.
std::string cipher(std::string_view plain) { return eng::aes_encrypt_base64(plain, module().adid); }

// The house ads share the adapter template's event mapping, logs and listener, but have no
// native side at all: their answers are their own KavuroAdsEvent. Their init, loads and shows are
// their own (an init that is retried after a cache failure and always announces itself, loads
// that may answer at once), so those members are bound here rather than taken from the template.
lib_ads::NetworkSpec house_spec() {
    using lib_ads::AdAction;
    using lib_ads::AdEventName;
    lib_ads::NetworkSpec spec;
    spec.provider = "kavuro";
    spec.tag = "LIB_ADS_KAVURO";
    spec.event_name = kEventName;
    spec.dump_title = "KAVURO ADS EVENT:";
    spec.native.on_itunes = lib_ads::NativeRules::Itunes::none;
    spec.native.on_android = false;
    // Builds a row for the one ad type used here. An empty success marks a status that reports no
    // outcome, such as "closed"; the load answers carry true or false.
    auto row = [](const char* status, const char* analytics, AdAction action, std::optional<bool> success = {},
                  bool info = false) {
        lib_ads::MappingRow r;
        r.type = "interstitial";
        r.status = status;
        r.analytics = analytics;
        r.event = AdEventName::interstitial;
        r.action = action;
        r.success = success;
        r.info = info;
        return r;
    };
    // "display_error" has no row: a show that failed reaches the core as nothing.
    spec.mapping = lib_ads::Mapping{
        row("loaded", "interstitial_loaded", AdAction::preload, true),
        row("noads", "interstitial_noads", AdAction::preload, false, true),
        row("closed", "interstitial_closed", AdAction::closed),
        row("displayed", "interstitial_displayed", AdAction::displayed),
        row("clicked", "interstitial_clicked", AdAction::clicked),
    };
    return spec;
}

class HouseAdsAdapter : public lib_ads::NetworkAdapter {
  public:
    HouseAdsAdapter() : NetworkAdapter(house_spec()) {}
};

// The slot belongs to the running engine's module store rather than to a global, and the local
// struct gives it a type of its own there.
std::shared_ptr<HouseAdsAdapter>& adapter_slot() {
    struct Slot {
        std::shared_ptr<HouseAdsAdapter> a;
    };
    return eng::rt().module<Slot>().a;
}

HouseAdsAdapter& adapter() {
    auto& slot = adapter_slot();
    // make_adapter fills the slot that this reference points at, so the dereference below finds
    // the new adapter.
    if (!slot) make_adapter();
    return *slot;
}

}  // namespace

Module& module() { return eng::rt().module<Module>(); }

// --- Cache names -------------------------------------------------------------------------------

std::optional<AssetName> asset_file_name(std::string_view address, std::string_view suffix) {
    auto clean = eng::sanitize_file_name(address);
    // The name must be usable as a file in the cache folder and end in ".png"; otherwise the asset
    // is refused, not renamed.
    if (!clean || !allowed_chars(*clean) || !ends_with(*clean, ".png")) return std::nullopt;
    AssetName out{*clean, std::string(address)};
    // With "-hd", the address img/a.png?v=b.png becomes img/a-hd.png?v=b.png: the path changes and
    // the query does not. With another suffix both names stay as they are.
    if (suffix == "-hd") {
        out.file = replace_png(out.file);
        // The query of an address names no file; only its path takes the suffix.
        const size_t q = address.find_first_of("?#");
        out.address =
            replace_png(address.substr(0, q)) + std::string(q == std::string_view::npos ? "" : address.substr(q));
    }
    // Checked last because each replacement makes the name three characters longer.
    if (out.file.size() > eng::kMaxFileName) return std::nullopt;
    return out;
}

std::optional<std::string> template_file_name(std::string_view name) {
    auto clean = eng::sanitize_file_name(name);
    // A name that cleaning would change is refused outright. Names ending in ".png" are refused
    // because templates and images share one folder, where a template could otherwise take an
    // image's place.
    if (!clean || *clean != name || !allowed_chars(name) || ends_with(name, ".png")) return std::nullopt;
    return *clean;
}

std::string store_address(std::string_view url) {
    if (url.find("://") != std::string_view::npos) return std::string(url);
    return "https://" + std::string(url);
}

std::string size_text(double v) { return eng::number_to_string(v); }

// --- The creative object -----------------------------------------------------------------------

std::shared_ptr<Creative> new_creative(std::optional<std::string> app_id) {
    // The object has to be owned by a shared_ptr, since its requests take weak_from_this. app_id
    // is set before init because init copies it into the query.
    auto c = std::make_shared<Creative>();
    c->app_id = std::move(app_id);
    c->init();
    return c;
}

// Builds the query pairs that the later requests of this object share. They are a snapshot of the
// module and settings, so load has to run first, and later changes there do not reach an existing
// object.
void Creative::init() {
    const Module& m = module();
    const Value& s = frame::kavuro_settings();
    query = {
        {"o", m.orientation},
        {"s", text_of(s["targetPlatform"])},
        {"aaid", m.AAID},
        {"w", size_text(m.W)},
        {"h", size_text(m.H)},
        {"a", app_id.value_or("")},
        {"q", m.suffix},
        {"app_version", text_of(s["app_version"])},
        {"app_version_string", eng::app_version()},
        {"build", eng::engine_build()},
    };
    if (eng::platform_name() == "Android") query.push_back({"api", text_of(eng::android_api())});
    request_url = with_pairs({});
    _is_ready = false;
    _force_reload = false;
}

std::string Creative::with_pairs(const eng::QueryPairs& more) const {
    // Works on a copy, so the extra pairs of one request do not leak into the next.
    eng::QueryPairs all = query;
    all.insert(all.end(), more.begin(), more.end());
    return servers::url(servers::Host::HouseAds, kPath, all);
}

// Zero means that no request is pending. One handle is enough because the stages of a load run one
// after another.
void Creative::cancel_request() {
    if (download_request) eng::cancel_request(download_request);
    download_request = 0;
}

// The fixed fields and a known request_id win over fields of the same name in extra. Listeners are
// told first, then the ad server.
void Creative::notify(std::string_view status, const Value& extra) {
    Value e =
        Value::record({{"name", kEventName}, {"type", "interstitial"}, {"provider", "kavuro"}, {"status", status}});
    if (!request_id.is_nil()) e.set("request_id", request_id);
    for (const auto& [k, v] : extra.fields())
        if (!e.has(k)) e.set(k, v);
    eng::rt().events.dispatch(kEventName, e);
    notify_ad_server(status);
}

void Creative::notify_ad_server(std::string_view status) {
    // Only these three statuses go to the ad server; "noads", "closed" and "display_error" stay
    // inside the app.
    if (status != "loaded" && status != "displayed" && status != "clicked") return;
    eng::QueryPairs more = {{"cn", std::string(status)}, {"rid", lib_ads::text_form(request_id).value_or("nil")}};
    if (status == "clicked" && sku) more.push_back({"asku", cipher(module().adid + *sku)});
    // The reply is only logged. The callback captures nothing, so it does not matter whether the
    // Creative still exists by then.
    eng::http_get(with_pairs(more), [](const eng::Response& r) {
        if (r.is_error)
            debug("on_stats_request error: " + r.error);
        else
            debug("on_stats_request result: " + r.body + " (code: " + std::to_string(r.status) + ")");
    });
}

// True means that a request was sent; the outcome comes later as "loaded" or "noads". A missing
// app_id is answered with "noads" at once.
bool Creative::load_creative(const Value& hook) {
    debug("load_creative()");
    if (!app_id) {
        notify("noads", Value::record({{"info", "Error: missing app_id"}}));
        return false;
    }
    // Stops a chain still under way, so that two loads do not both work on the same queue and
    // data.
    cancel_request();
    _is_ready = false;
    // Cleared so that a failure before the new reply is not reported under the previous ad's id.
    request_id = Value();
    sku.reset();
    const std::string raw = hook.is_record() ? lib_ads::text_form(hook["url_params"]).value_or("") : "";
    const std::string address = servers::url(servers::Host::HouseAds, kPath, query, raw);
    debug("get creative url: " + address);
    // The request can outlast the object. A weak pointer lets the callback find that out and do
    // nothing.
    std::weak_ptr<Creative> weak = weak_from_this();
    download_request = eng::http_get(address, [weak](const eng::Response& r) {
        if (auto c = weak.lock()) c->on_creative(r);
    });
    return true;
}

void Creative::on_creative(const eng::Response& r) {
    // The request is over, so its handle is dropped before anything below can start another.
    download_request = 0;
    if (r.is_error) {
        debug("on_creative_request error: " + r.error);
        notify("noads", Value::record({{"info", r.error}}));
        return;
    }
    if (!accepted(r.status)) {
        notify("noads", Value::record({{"info", "creative status: " + std::to_string(r.status)}, {"url", r.url}}));
        return;
    }
    Value reply = decode(r.body);
    if (!reply_success(reply)) {
        Value extra = Value::record({{"info", "Creative request failed"}});
        if (reply.is_record() && !reply["info"].is_nil()) extra.set("details", reply["info"]);
        notify("noads", extra);
        return;
    }
    creative_data = reply["assets"];
    // From here on the events of this load carry the server's request id.
    request_id = reply["request_id"];
    // Kept apart from creative_data, which is emptied once the ad is displayed, because a click
    // comes later and still needs it.
    sku = creative_data.is_record() ? lib_ads::text_form(creative_data["sku"]) : std::nullopt;
    template_stage();
}

void Creative::template_stage() {
    const Value& tpl = creative_data["template"];
    std::optional<std::string> name = tpl.is_text() ? template_file_name(tpl.as_text()) : std::nullopt;
    if (!creative_data.is_record() || !name) {
        notify("noads", Value::record({{"info", "Error: template failed"}}));
        return;
    }
    const std::string file = std::string(kCacheDir) + *name;
    // Stays null when the cached template will do; otherwise it holds the reason for the download,
    // for the log.
    const char* why = nullptr;
    if (_force_reload) {
        why = "forced";
    } else if (!eng::file_exists(file)) {
        why = "no local file";
    } else {
        Value cached = utils::loadTable(file);
        if (!cached.is_record()) {
            why = "bad local file";
        } else {
            auto have = item_number(cached["version"]);
            auto want = item_number(creative_data["tpl_version"]);
            // A cached version 3 serves when 2 or 3 is wanted, but 4 leads to a download. If
            // either version is not a number, the template is fetched again.
            if (have && want && *want <= *have)
                debug("download template: no need all ok");
            else
                why = "bad local file version";
        }
    }
    if (!why) {
        debug("template exists: " + *name);
        assets_stage();
        return;
    }
    debug(std::string("download template: ") + why);
    std::weak_ptr<Creative> weak = weak_from_this();
    // The callback takes its own copy of the name, as the local one is gone when the reply
    // arrives.
    download_request = eng::http_get(with_pairs({{"tpl", *name}}), [weak, n = *name](const eng::Response& r) {
        if (auto c = weak.lock()) c->on_template(r, n);
    });
}

void Creative::on_template(const eng::Response& r, const std::string& name) {
    download_request = 0;
    if (r.is_error) {
        notify("noads", Value::record({{"info", r.error}}));
        return;
    }
    if (!accepted(r.status)) {
        notify("noads", Value::record({{"info", "template status: " + std::to_string(r.status)}, {"url", r.url}}));
        return;
    }
    debug("downloaded: " + r.url);
    Value reply = decode(r.body);
    // One record serves the refusals below; the later checks only replace its details.
    Value extra = Value::record({{"info", "Error: layout template failed"}});
    if (reply.is_record() && !reply["info"].is_nil()) extra.set("details", reply["info"]);
    if (!reply_success(reply) || !reply["template"].is_record()) {
        notify("noads", extra);
        return;
    }
    // A template that could never be shown is refused here, before it is cached.
    const Value& items = reply["template"]["layout"]["items"];
    // Exactly kMaxItems items still pass.
    if (items.size() > kMaxItems) {
        extra.set("details", "more than " + std::to_string(kMaxItems) + " items");
        notify("noads", extra);
        return;
    }
    // show_creative reads the template back from this file, so a failed write has to fail the
    // load.
    if (!utils::saveTable(reply["template"], std::string(kCacheDir) + name)) {
        extra.set("details", "the template could not be written");
        notify("noads", extra);
        return;
    }
    assets_stage();
}

void Creative::assets_stage() {
    if (!creative_data.is_record()) {
        notify("noads", Value::record({{"info", "Error: missing creative data"}}));
        return;
    }
    const Value& assets = creative_data["assets"];
    if (!assets.is_record()) {
        notify("noads", Value::record({{"info", "Error: missing assets data"}}));
        return;
    }
    // Emptied before the remaining checks, so a refusal below leaves no files of an earlier load
    // waiting.
    download_queue.clear();
    if (assets.size() > kMaxAssets) {
        notify("noads", Value::record({{"info", "Error: bad asset data"},
                                       {"details", "more than " + std::to_string(kMaxAssets) + " assets"}}));
        return;
    }
    const std::string& suffix = module().suffix;
    // Filled on the side and moved over only when each asset has a valid name. One bad entry
    // therefore refuses the ad before its first image is fetched.
    std::deque<Download> queue;
    for (const auto& [key, v] : assets.fields()) {
        std::optional<AssetName> n = v.is_text() ? asset_file_name(v.as_text(), suffix) : std::nullopt;
        if (!n) {
            notify("noads", Value::record({{"info", "Error: bad asset data" + v.to_string()}}));
            return;
        }
        const std::string file = std::string(kCacheDir) + n->file;
        // Presence of the file is enough, as images have no version here. Unless a reload is
        // forced, a changed picture is fetched only if its name changes too.
        if (!_force_reload && eng::file_exists(file)) {
            debug("asset exists: " + n->file);
            continue;
        }
        queue.push_back({n->file, n->address});
    }
    download_queue = std::move(queue);
    download_next();
}

// Takes one file from the queue and is called again by on_asset when that file is good. With
// everything in the cache the queue starts empty and "loaded" goes out without a download.
void Creative::download_next() {
    if (download_queue.empty()) {
        // Set before the event, so a listener that shows the ad on "loaded" finds it ready.
        _is_ready = true;
        notify("loaded");
        return;
    }
    // Copied because the queue entry is removed before the download ends, and the callback needs
    // both names.
    Download d = download_queue.front();
    download_queue.pop_front();
    std::weak_ptr<Creative> weak = weak_from_this();
    download_request =
        eng::download(module().scheme + d.url, std::string(kCacheDir) + d.filename, [weak, d](const eng::Response& r) {
            if (auto c = weak.lock()) c->on_asset(r, d);
        });
}

void Creative::on_asset(const eng::Response& r, const Download& d) {
    download_request = 0;
    // The file is deleted as well as refused: left in the cache, it would pass the file_exists
    // test of the next load and be used as a good image.
    auto refuse = [&](std::string info) {
        // The file to go is the one this download wrote, whatever address answered it.
        if (!r.file.empty()) eng::delete_file(r.file);
        notify("noads", Value::record({{"info", std::move(info)}, {"url", r.url}}));
    };
    if (r.is_error) {
        notify("noads", Value::record({{"info", r.error}}));
        return;
    }
    // A 304 is not enough here, since it brings no image data to write.
    if (r.status != 200) {
        refuse("asset status: " + std::to_string(r.status));
        return;
    }
    const std::string type = r.headers.get("Content-Type");
    // The match is exact, so a value with parameters after the type is refused too.
    if (type != "image/png") {
        refuse("asset content_type error: " + type);
        return;
    }
    if (r.file.empty()) {
        notify("noads", Value::record({{"info", "asset status: " + std::to_string(r.status)}, {"url", r.url}}));
        return;
    }
    auto path = eng::path_for(r.file);
    // A file without a path counts as 0 by 0 and fails the range test below, which wants each side
    // between 1 and kMaxImagePixels.
    auto [w, h] = path ? eng::stage().image_size(*path) : std::pair<int, int>{0, 0};
    if (w <= 0 || h <= 0 || w > kMaxImagePixels || h > kMaxImagePixels) {
        refuse("Error: bad asset data" + d.url);
        return;
    }
    debug("downloaded: " + r.url);
    download_next();
}

void Creative::show_creative() {
    debug("show_creative()");
    if (!_is_ready) {
        notify("display_error", Value::record({{"info", "Creative not ready"}}));
        return;
    }
    // Spent at once, so a show that fails further down also needs a new load before the next try.
    _is_ready = false;
    if (view) {
        auto old = view;
        view = nullptr;
        // Detached before the old view is destroyed; its closing would otherwise report "closed"
        // for an ad that is merely being replaced.
        old->on_close = nullptr;
        old->destroy();
    }
    if (bg_overlay) bg_overlay->remove_self();
    bg_overlay = nullptr;

    const Value& tpl = creative_data["template"];
    std::optional<std::string> name = tpl.is_text() ? template_file_name(tpl.as_text()) : std::nullopt;
    const std::string file = name ? std::string(kCacheDir) + *name : std::string();
    // The file is looked up again because the cache may have changed between load and show.
    if (!name || !eng::file_exists(file)) {
        notify("display_error", Value::record({{"info", "Creative data error"}}));
        return;
    }
    const Module& m = module();
    auto v = new_creative_view(
        Value::record({{"assets_data", creative_data}, {"template_data", utils::loadTable(file)}}), m.W, m.H);
    if (!v) {
        notify("display_error", Value::record({{"info", "Creative creation error"}}));
        return;
    }
    // The view holds its place on the frame's overlay stack (KEY_EVENT_BLOCKED) from its build
    // to its close.
    view = v;
    // The Creative owns the view, so a strong pointer in the view's callback would keep both alive
    // for good.
    std::weak_ptr<Creative> weak = weak_from_this();
    v->on_close = [weak](bool clicked) {
        if (auto c = weak.lock()) c->on_close(clicked);
    };
    v->view->x = m.centre.x;
    v->view->y = m.centre.y;
    // The backdrop uses full_height while the view was built with H, so it also covers the strips
    // outside the safe area in portrait.
    auto back = eng::new_rect(m.centre.x, m.centre.y, m.W, m.full_height);
    back->name = "kavuro_backdrop";
    back->fill = {0, 0, 0, 1};
    // Returning true takes the touch, so it does not reach what lies beneath the ad.
    back->add_touch_listener([](eng::TouchEvent&) { return true; });
    back->to_front();
    bg_overlay = back;
    // The view is raised after the backdrop; in the other order the black rectangle would cover
    // the ad.
    v->view->to_front();
    notify("displayed");
    // The data served this one show. It is emptied only after the view has been built from it.
    creative_data = Value();
}

void Creative::on_close(bool clicked) {
    debug(std::string("close creative view ") + (clicked ? "true" : "false"));
    // A click is reported before the close, so one tap on the ad gives "clicked" and then
    // "closed".
    if (clicked) notify("clicked");
    notify("closed");
    view = nullptr;
    if (bg_overlay) bg_overlay->remove_self();
    bg_overlay = nullptr;
}

// --- The module --------------------------------------------------------------------------------

void load() {
    Module& m = module();
    // The entry points call load freely; the first call does the work and fixes the sizes and ids
    // for later ones.
    if (m.loaded) return;
    m.loaded = true;
    const Value& s = frame::kavuro_settings();
    const auto& st = eng::stage();
    const auto& mt = st.metrics();
    // The origin is taken off twice, once for each side: a content width of 320 with an origin of
    // -20 gives 360.
    m.W = mt.content_w - 2 * st.screen_origin_x();
    m.full_height = mt.content_h - 2 * st.screen_origin_y();
    if (s["orientation"].as_text() == "landscape")
        m.H = m.full_height;
    else
        m.H = mt.actual_h - st.safe_top() - st.safe_bottom();
    m.centre = {mt.center_x(), mt.center_y()};
    m.scheme = servers::scheme();
    m._AD_REQUEST_URL = servers::url(servers::Host::HouseAds, kPath);
    m.orientation = s["orientation"].is_text() ? s["orientation"].as_text() : "portrait";
    m.suffix = utils::getSuffix().suffix;
    // Without an advertising id the ids are made from the build's fallback one.
    const auto& adid = lib_ads_utils::state().ADID;
    m.adid = adid ? *adid : text_of(s["house_ads_fallback_adid"]);
    // cipher reads adid from the module, so the assignment above has to come first.
    m.AAID = cipher(m.adid);
    m.ASKU = cipher(m.adid + text_of(s["sku"]));
}

namespace {

// Reports the referrer until the server has confirmed it once. The flag file is written only after
// a successful reply, so an error leaves it unwritten and a later successful init asks again.
void check_referrer() {
    debug("check referrer");
    Value flag = utils::loadTable(kReferrerFile);
    if (flag.is_record() && flag["checked"].is_true()) {
        debug("referrer already checked");
        return;
    }
    const Module& m = module();
    const std::string address = servers::url(servers::Host::HouseAds, kPath, {{"ref", "ref"}, {"asku", m.ASKU}});
    eng::http_get(address, [](const eng::Response& r) {
        if (r.is_error) {
            debug("on_referrer_request error: " + r.error);
            return;
        }
        if (!accepted(r.status)) {
            debug("on_referrer_request status error: " + std::to_string(r.status));
            return;
        }
        if (reply_success(decode(r.body)))
            utils::saveTable(Value::record({{"checked", true}}), kReferrerFile);
        else
            debug("on_referrer_request data error: " + r.body);
    });
}

}  // namespace

// Ends with an "initialize" event in each case. A repeated call after success reports success
// again with a note, while a cache failure leaves initialized false, so the next call tries once
// more.
void init(const Value& init_params) {
    load();
    Module& m = module();
    debug("init");
    std::optional<std::string> info;
    if (m.initialized.value_or(false)) {
        info = "Already inititalized";
    } else {
        analytics("init");
        // A documents folder that cannot be used is a cache folder that cannot be used: the
        // module must not report itself ready and then fail every load.
        bool usable = eng::folder_exists("");
        if (usable && !eng::folder_exists(kCacheDir)) {
            debug("creating cache directory");
            eng::make_folder(kCacheDir);
        } else if (usable) {
            debug("cache directory ok");
        }
        // Whether the folder could be made is judged by looking for it again, not by the result of
        // make_folder.
        usable = usable && eng::folder_exists(kCacheDir);
        if (!usable) {
            m.initialized = false;
            info = "Cache directory error";
        } else {
            m.initialized = true;
            adapter().register_listener();
            check_referrer();
        }
    }
    // The pid is only reported in the event; a load takes its own from the hook.
    const Value& pid = init_params["pid"];
    Value e = Value::record({{"action", "initialize"},
                             {"provider", "kavuro"},
                             {"success", m.initialized.value_or(false)},
                             {"ADID", m.adid},
                             {"AAID", m.AAID},
                             {"AppId", lib_ads::text_form(pid).value_or("nil")}});
    if (info) e.set("info", *info);
    eng::rt().events.dispatch("lib_ads_event", e);
}

// Answers the core directly in two cases, not initialized and already loaded. Otherwise the answer
// comes later, through the events of the Creative. A hook without a pid ends the call silently.
void load_interstitial(const Value& hook) {
    load();
    Module& m = module();
    debug("load_interstitial");
    if (!m.initialized.value_or(false)) {
        lib_ads::AdEvent e;
        e.action = lib_ads::AdAction::preload;
        e.success = false;
        e.info = "not initialized";
        e.provider = "kavuro";
        lib_ads::send(e);
        return;
    }
    if (!hook.is_record()) return;
    std::optional<std::string> pid = lib_ads::text_form(hook["pid"]);
    if (!pid) return;
    analytics("interstitial_load");
    // Made on the first load and kept for later ones, together with that hook's pid as its app_id.
    if (!m.interstitial) m.interstitial = new_creative(pid);
    // An ad still waiting to be shown is not replaced: the core hears success and no request is
    // made.
    if (m.interstitial->is_ready()) {
        lib_ads::AdEvent e;
        e.action = lib_ads::AdAction::preload;
        e.success = true;
        e.info = "already loaded";
        e.provider = "kavuro";
        lib_ads::send(e);
        return;
    }
    m.interstitial->load_creative(hook);
}

void show_interstitial(const Value&) {
    debug("show_interstitial");
    Module& m = module();
    // Returns before the analytics entry, so only shows that have a ready ad behind them are
    // counted.
    if (!m.interstitial || !m.interstitial->is_ready()) return;
    analytics("interstitial_show");
    m.interstitial->show_creative();
}

// Besides returning the state it sends the core an is_loaded event, so each call has an effect
// outside this module.
bool is_interstitial_loaded() {
    const Module& m = module();
    const bool ready = m.interstitial && m.interstitial->is_ready();
    lib_ads::AdEvent e;
    e.action = lib_ads::AdAction::is_loaded;
    e.success = ready;
    e.provider = "kavuro";
    lib_ads::send(e);
    debug(std::string("is_interstitial_loaded: ") + (ready ? "true" : "false"));
    return ready;
}

void on_adsRequest(const Value& event) { adapter().on_adsRequest(event); }

void onSystemEvent(const Value& event) { debug("onSystemEvent: " + event["type"].as_text()); }

// Gives out one shared adapter: later calls return the one in the slot. Its lambdas capture
// nothing and call the functions of this namespace, so the state stays in Module and not in the
// adapter.
std::shared_ptr<lib_ads::Adapter> make_adapter() {
    load();
    auto& slot = adapter_slot();
    if (slot) return slot;
    auto a = std::make_shared<HouseAdsAdapter>();
    a->init = [](const Value& p) { init(p); };
    a->load_interstitial = [](const Value& h) { load_interstitial(h); };
    a->show_interstitial = [](const Value& h) { show_interstitial(h); };
    a->onSystemEvent = [](const Value& e) { onSystemEvent(e); };
    a->test = [](double x, double y) { return test(x, y); };
    slot = a;
    return a;
}

}  // namespace lib_ads_kavuro
