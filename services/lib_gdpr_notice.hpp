// The privacy banner: once per run the title screen starts it; it asks the maker's privacy server
// ("/get_gdpr_config.php") whether a notice is due and, if so, shows a dark strip with the
// server's text across the top of the screen, with a close button. A tap on the strip goes
// through the parental gate to the privacy confirm alert. While the strip is shown the ad banner
// is kept hidden. Once the strip has faded in (and its open ping, when asked for, has been
// answered), or the server has said the player is outside the EU, the seen file
// "gdpr_notice.json" stops every later request on the device.
//
// The module starts itself: the first require() of a run runs init(), which hooks the hide
// "will" of the scene current at that moment; that hide destroys the banner and drops a pending
// reply. Nothing starts it again during the run. All state lives on the runtime.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.hpp"
#include "frame/lib_object.hpp"
#include "services/server_requests.hpp"

namespace lib_gdpr_notice {

// What a reply that is not "e" makes of the banner.
struct BannerParams {
    std::string text;
    double close_time = 0;  // ms; 0 or less: never closes by itself
    double y_offset = 0;    // px down from the top of the visible screen
    std::string privacy_url;
    bool notify = false;  // open and close pings
};

class Banner : public lib_object::Object {
  public:
    BannerParams opts;
    bool clicked = false;  // the close button was pressed: the strip no longer opens the gate
    bool closing = false;

    void create();
    void close();   // fade out, then remove
    void remove();  // at once

  private:
    bool removed_ = false;
};
using BannerPtr = std::shared_ptr<Banner>;

// The first call of a run starts the module (init); later calls do nothing.
void require();
void init();
void destroy();
// The shown banner, or null.
BannerPtr notice();
bool initialized();

// Splits the text at every occurrence of the literal pattern (no pattern syntax), keeping empty
// pieces, and appends the pieces to `list`.
std::vector<std::string>& my_split(std::string_view text, std::string_view pattern, std::vector<std::string>& list);

// The reply of the configuration request (the module's own callback; tests hand replies in).
void on_config_reply(const server_requests::Reply& reply);

// The banner parameters of a decoded reply; false when it shows nothing (not a record, or a
// `t` that is not text).
bool banner_params(const eng::Value& reply, BannerParams& out);

// The maker's privacy page: "https://" + the web host + "/privacy-policy.shtml".
std::string default_privacy_url();

// "Confirm" / "Would you like to visit our Privacy Policy webpage?" with "No" and "Yes"; "Yes"
// opens the page. Callers open it only after a passed parental gate.
void privacy_confirm_alert(const std::string& page);

inline constexpr const char* kSeenFile = "gdpr_notice.json";
inline constexpr const char* kBannerName = "gdpr_notice";
inline constexpr const char* kStripName = "strip";
inline constexpr const char* kCloseName = "close";
inline constexpr const char* kCloseImage = "images/gdpr_notice/cancel.png";
inline constexpr size_t kMaxLines = 10;

}  // namespace lib_gdpr_notice
