// The house ads: the maker's own full-screen interstitials, served by the ad network adapter of
// the provider id "kavuro". It talks to no native plug-in: it asks the maker's house-ad server
// for a creative (one promoted app with its layout template and pictures), keeps the template
// and the pictures in the cache folder "xpcache/" of the documents folder, has the creative
// drawn by the creative view (lib_ads_kavuro_view) and tells the server when a creative was
// loaded, displayed and clicked. Once per install it also sends a referrer ping.
//
// One creative object per process (made by the first load that brings a `pid`) loads in three
// stages through one request slot: the creative, its template (fetched when the cached one is
// older than the creative needs), then every picture not yet cached, one at a time. Its answers
// go out as the module's own event "KavuroAdsEvent", which the adapter turns into the core's
// `interstitial_event` ("preload", "displayed", "clicked", "closed").
//
// What a server names is never trusted as a path: cache names go through the engine's file-name
// sanitiser and a stricter check of their own (letters, digits, ".", "_", "-"; pictures end in
// ".png", templates must not), and every file stays inside "xpcache/". Pictures are kept only
// when they arrive whole with status 200 as "image/png" of at most 4096 x 4096 pixels.
#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/display.hpp"
#include "engine/events.hpp"
#include "engine/net.hpp"
#include "engine/url.hpp"
#include "engine/value.hpp"
#include "lib_ads/ad_contract.hpp"

namespace lib_ads_kavuro {

class CreativeView;

inline constexpr const char* kCacheDir = "xpcache/";
inline constexpr const char* kReferrerFile = "lak_ref.json";
inline constexpr const char* kEventName = "KavuroAdsEvent";
inline constexpr const char* kPath = "/kavuro_xp.php";
inline constexpr size_t kMaxAssets = 32;

// --- Cache names -------------------------------------------------------------------------------

struct AssetName {
    std::string file;     // inside "xpcache/"
    std::string address;  // what is downloaded (without the scheme)
};
// A picture's cache name and download address; with the suffix "-hd" each ".png" of both
// becomes "-hd.png". None for an address that gives no acceptable picture name.
std::optional<AssetName> asset_file_name(std::string_view address, std::string_view suffix);
// A template's cache name: a plain name of the allowed characters that is no picture's; none
// otherwise.
std::optional<std::string> template_file_name(std::string_view name);
// The address a creative's action opens: "https://" in front of one given without a scheme.
std::string store_address(std::string_view url);

// --- The creative object -----------------------------------------------------------------------

class Creative : public std::enable_shared_from_this<Creative> {
  public:
    std::optional<std::string> app_id;
    std::string request_url;
    eng::QueryPairs query;  // request_url's pairs, for the addresses built on it
    bool _is_ready = false;
    bool _force_reload = false;
    eng::RequestId download_request = 0;
    struct Download {
        std::string filename, url;
    };
    std::deque<Download> download_queue;
    eng::Value creative_data;  // nil when there is none
    eng::Value request_id;
    std::optional<std::string> sku;
    std::shared_ptr<CreativeView> view;
    eng::Obj bg_overlay;

    void init();
    bool load_creative(const eng::Value& hook);
    void show_creative();
    bool is_ready() const { return _is_ready; }
    void notify(std::string_view status, const eng::Value& extra = eng::Value::record());
    void notify_ad_server(std::string_view status);
    void cancel_request();
    void destroy() { cancel_request(); }

  private:
    void on_creative(const eng::Response& r);
    void template_stage();
    void on_template(const eng::Response& r, const std::string& name);
    void assets_stage();
    void download_next();
    void on_asset(const eng::Response& r, const Download& d);
    void on_close(bool clicked);
    std::string with_pairs(const eng::QueryPairs& more) const;
};

std::shared_ptr<Creative> new_creative(std::optional<std::string> app_id);

// --- The module --------------------------------------------------------------------------------

struct Module {
    bool loaded = false;
    std::optional<bool> initialized;  // unset until the first init
    double W = 0, H = 0, full_height = 0;
    eng::Point centre;
    std::string scheme, _AD_REQUEST_URL, orientation, suffix;
    std::string adid, AAID, ASKU;
    std::shared_ptr<Creative> interstitial;
};
Module& module();

// Fixes the module's values (screen sizes, scheme, endpoint, ids); once per run.
void load();
void init(const eng::Value& init_params);
void load_interstitial(const eng::Value& hook);
void show_interstitial(const eng::Value& hook);
bool is_interstitial_loaded();
void on_adsRequest(const eng::Value& event);
void onSystemEvent(const eng::Value& event);

// The adapter record of the provider "kavuro" (loads the module), made once per run on the
// adapter template (its event mapping, logs and listener).
std::shared_ptr<lib_ads::Adapter> make_adapter();

// The debug test panel at (x, y) (lib_ads_kavuro_panel.cpp), from the "kavuro" entry of the test
// parameters and its interstitial_params; none without a record for the target. Nothing in the
// game builds it; the adapter record's test is bound to it.
eng::GroupPtr test(double x = 0, double y = 0);

// W and H in the requests: the shortest form, at most 14 significant digits.
std::string size_text(double v);

}  // namespace lib_ads_kavuro
