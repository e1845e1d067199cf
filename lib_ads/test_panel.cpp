/*
 * Stacks labelled buttons in one group by moving a running y position down after each, and offers
 * helpers to find and relabel them. With the default layout two buttons sit at y 15 and 40; a gap
 * call then puts the third at 90 instead of 65.
 */
#include "lib_ads/test_panel.hpp"

#include <utility>

#include "engine/text.hpp"
#include "frame/globals.hpp"
#include "lib_ads/lib_ads_settings_test.hpp"

namespace lib_ads {

TestPanel::TestPanel(double x, double y, PanelLayout layout)
    : group_(eng::new_group()), layout_(layout), y_(layout.first_y) {
    group_->x = x;
    group_->y = y;
    group_->name = "test_panel";
}

eng::LabelButton& TestPanel::button(std::string label, std::function<void()> on_release) {
    eng::ButtonOptions o;
    // Copied here and moved on the next line; the other way round the label would be taken from a
    // moved-from string.
    o.label = label;
    o.name = std::move(label);
    o.width = kButtonWidth;
    o.height = kButtonHeight;
    o.font_size = kFontSize;
    o.x = layout_.centre_x;
    o.y = y_;
    if (on_release) o.on_release = [fn = std::move(on_release)](const eng::ButtonEvent&) { fn(); };
    auto b = eng::new_button(o, group_.get());
    y_ += layout_.step;
    return *b;
}

void TestPanel::gap() { y_ += layout_.gap; }

std::string label_of(const eng::LabelButton& b) { return b.label ? b.label->text() : b.name; }

void set_label(eng::LabelButton& b, std::string_view text) {
    b.name = std::string(text);
    if (b.label) b.label->set_text(text);
}

std::vector<std::shared_ptr<eng::LabelButton>> panel_buttons(const eng::GroupPtr& group) {
    std::vector<std::shared_ptr<eng::LabelButton>> out;
    if (!group) return out;
    // Children that are not label buttons are skipped, so indexes here may differ from those in
    // the group.
    for (size_t i = 0; i < group->num_children(); ++i)
        if (auto b = std::dynamic_pointer_cast<eng::LabelButton>(group->child(i))) out.push_back(b);
    return out;
}

std::optional<eng::Value> panel_params(std::string_view provider, const std::function<void(std::string_view)>& debug) {
    auto e = settings_test::entry(provider);
    if (!e && debug) debug("no test parameters for " + frame::kavuro_settings()["targetPlatform"].as_text());
    return e;
}

}  // namespace lib_ads
