// The debug test panels of the ad library, its adapters and the services: each is a column of
// plain buttons (eng::new_button) in a group of its own that exercises the module's calls by
// hand. Nothing in the game builds one; the driver's `panel` command opens them in debug runs.
//
// An adapter's panel binds the contract member in the network's constructor,
//     Adapter::test = [this](double x, double y) { return test_panel(x, y); };
// reads its ids with `panel_params(spec().provider, ...)` (or the panel's own record of
// lib_ads_settings_test) and builds its buttons with TestPanel.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"
#include "engine/value.hpp"
#include "engine/widgets.hpp"

namespace lib_ads {

// Button centres in the group: the first at (centre_x, first_y), each next one `step` lower, and
// `gap` more where a new group of buttons begins. The defaults are the adapters' column.
struct PanelLayout {
    double first_y = 15, step = 25, gap = 25, centre_x = 75;
};

class TestPanel {
  public:
    static constexpr double kButtonWidth = 150, kButtonHeight = 30, kFontSize = 12;

    // A new group at (x, y), on the stage until the caller inserts it elsewhere.
    TestPanel(double x, double y, PanelLayout layout = {});
    // A 150 x 30 button with a label of size 12 that acts on release; the next one `step` lower.
    // The button is named by its label, so that it can be found again.
    eng::LabelButton& button(std::string label, std::function<void()> on_release);
    void gap();  // one more `gap` before the next button
    eng::GroupPtr group() const { return group_; }
    double next_y() const { return y_; }

  private:
    eng::GroupPtr group_;
    PanelLayout layout_;
    double y_;
};

// A button's label as shown (its name when no font could be read), and a new label (the name too).
std::string label_of(const eng::LabelButton& b);
void set_label(eng::LabelButton& b, std::string_view text);

// The buttons of a panel's group, top to bottom as they were added.
std::vector<std::shared_ptr<eng::LabelButton>> panel_buttons(const eng::GroupPtr& group);

// The ids of an adapter's panel: the entry of lib_ads_settings_test for the provider, or, when the
// module has no record for the current target, nullopt after the debug line
// "no test parameters for <target>" through `debug` (the adapter's own debug log). The adapter's
// test then returns no group (nullptr).
std::optional<eng::Value> panel_params(std::string_view provider, const std::function<void(std::string_view)>& debug);

}  // namespace lib_ads
