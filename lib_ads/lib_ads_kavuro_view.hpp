// The house ads' creative view: one creative drawn full-screen from its layout template, inside a
// clipping container of (W + 2) x (H + 2) with the layers "back", "main" and "front". Template
// items are built in ascending `z`: pictures from the cache folder, rectangles, rating widgets,
// and controls that move an earlier item, a layer or a group; each is placed "fixed" or
// "relative" to a band of the layout, may be held inside the view, may carry a touch area
// ("close", "action" through the parental gate, "block"), a blur or a named fill effect and a few
// display properties.
//
// What a server's template may do is bounded: at most kMaxItems items, pictures of at most
// kMaxImagePixels a side, display properties only from a short typed list. A view whose layout
// leaves no visible way to close it (a close area shown inside the view, not covered whole by
// touch areas drawn over it) is not made, since on a store without a back key a child would be
// trapped in it.
//
// The view is a full-screen overlay of the frame's stack: while it lives the frame's own back key
// stays out and the keys come to it (unless the parental gate opens over it). The back key closes
// the view from 1000 ms after the build on; before that every key is taken and ignored. `close` runs once: its
// `on_close(clicked)` is called, then the view is destroyed.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bitmap_font.hpp"
#include "engine/events.hpp"
#include "frame/globals.hpp"
#include "frame/lib_object.hpp"
#include "lib_ads/lib_ads_kavuro_layout.hpp"

namespace lib_ads_kavuro {

inline constexpr size_t kMaxItems = 256;
inline constexpr int kMaxImagePixels = 4096;
inline constexpr double kBackKeyDelayMs = 1000;

// The module's own pictures and font, in the resources.
inline constexpr const char* kStarSheet = "lib_ads/lib_ads_kavuro/star_rate.png";
inline constexpr const char* kPersonIcon = "lib_ads/lib_ads_kavuro/person_icon.png";
inline constexpr const char* kFont = "lib_ads/lib_ads_kavuro/open_sans_regular_64";

class CreativeView : public lib_object::Object {
  public:
    double W = 0, H = 0;
    std::string action_url;
    std::function<void(bool clicked)> on_close;
    bool back_button_enabled = false;
    eng::Value assets_data;  // the creative
    eng::Value layout;       // the template's layout
    std::vector<Band> bands;

    // The build (run once by new_creative_view); false when the result must not be shown.
    bool create();
    bool touch(eng::TouchEvent& event);
    void close(bool clicked = false);
    bool key(const eng::KeyEvent& event);
    void start(bool on);

    // Whether a built, visible "close" area lies at least partly inside the view where no
    // touch area drawn after it covers it (a tap there reaches it).
    bool has_visible_close() const;

  private:
    frame::OverlayHold overlay_;  // the keys, from the build to the close
    bool closed_ = false;
    std::vector<std::weak_ptr<eng::DisplayObject>> touch_objects_;
    lib_object::Item build_object(const eng::Value& item, eng::Group* parent);
    void apply_custom_params(eng::DisplayObject& o, const eng::Value& params);
    void apply_fill_effect(eng::DisplayObject& o, const eng::Value& item);
    eng::Bounds view_bounds(const eng::DisplayObject& o) const;
};

// The view for {assets_data = the creative, template_data = the decoded template} at W x H,
// built at the content origin; null when the template has no `layout`, the creative no `assets`
// record, the layout holds more than kMaxItems items, or it leaves no visible close area.
std::shared_ptr<CreativeView> new_creative_view(const eng::Value& record, double W, double H);

// The rating widget: a group whose origin is the middle of its `item_width`; the stars when
// `rating_show` is set and `rating_value` reads as a number, the user count when `users_show`
// is set and `users_value` does.
lib_object::ObjectPtr new_rating_widget(const eng::Value& options);

// The bitmap font of the user count (loaded once per run); null when it cannot be read.
std::shared_ptr<eng::BitmapFont> count_font();

}  // namespace lib_ads_kavuro
