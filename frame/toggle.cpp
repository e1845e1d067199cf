/*
 * Makes buttons that hold a yes/no state and show one of two pictures for it. new_toggle builds
 * both pictures at once and inserts them into the button, so a change of state only swaps their
 * visibility. A touch runs through Toggle::touch, which flips the state, refreshes the pictures
 * and then calls the owner; setState takes the same path but calls the owner only on request. The
 * owner's callback therefore finds state and pictures already in agreement.
 */
#include "frame/toggle.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/runtime.hpp"
#include "engine/text.hpp"

namespace toggle {

namespace {

// The number 0 and the text "0" are not off here, so both give a button that is on.
bool is_off(const eng::Value& v) { return (v.is_bool() && !v.as_bool()) || (v.is_text() && v.as_text() == "false"); }

// Colour components go to the text as given; a component reads 0..1 and anything above counts as
// full strength, so {255, 255, 255} is white.
eng::Color text_color(const std::array<double, 3>& c) {
    auto f = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    return {f(c[0]), f(c[1]), f(c[2]), 1};
}

eng::Obj make_picture(const std::string& image, const std::optional<double>& w, const std::optional<double>& h,
                      const std::optional<std::string>& text, const Params& p, const std::array<double, 3>& color,
                      bool& is_text) {
    is_text = false;
    eng::Obj o;
    // A full size wins over a text: with width and height both given, the text is ignored. With
    // only one of them the choice falls through to the text, then to the image at its own size.
    if (w && h) {
        o = eng::new_image(image, *w, *h);
    } else if (text) {
        auto t = eng::new_text(*text, 0, 0, p.font.empty() ? std::string(eng::kSystemFont) : p.font,
                               p.textSize.value_or(14));
        t->set_fill_color(text_color(color));
        o = t;
        is_text = true;
    } else {
        o = eng::new_image(image);
    }
    // A missing image file is the platform's concern; an empty stand-in keeps the button whole.
    if (!o) o = eng::new_group();
    eng::Point ref = p.referencePoint.value_or(eng::Point{0.5, 0.5});
    o->anchorX = ref.x;
    o->anchorY = ref.y;
    o->x = 0;
    o->y = 0;
    return o;
}

}  // namespace

void Toggle::show_state() {
    if (on_picture) on_picture->isVisible = state;
    if (off_picture) off_picture->isVisible = !state;
}

void Toggle::setState(const eng::Value& value, bool fire) {
    state = !is_off(value);
    show_state();
    if (fire && callback) callback(*this);
}

bool Toggle::touch(const eng::TouchEvent& e) {
    // Flipping at "began" alone gives one flip per press; the later phases of the same touch
    // change nothing.
    if (e.phase == eng::TouchPhase::Began) {
        state = !state;
        show_state();
        if (callback) callback(*this);
    }
    return false;
}

TogglePtr new_toggle(const std::optional<Params>& params) {
    if (!params) throw std::runtime_error("You must supply parameters to make a new Toggle");
    const Params& p = *params;
    auto button = std::make_shared<Toggle>();
    eng::place(button, nullptr);
    button->state = !is_off(p.state);
    button->callback = p.callback;

    const std::array<double, 3> white{255, 255, 255};
    const auto on_color = p.textColorOn.value_or(white);
    // Without its own colour the off text takes the on text's colour, and white only when neither
    // is given.
    const auto off_color = p.textColorOff.value_or(on_color);
    bool on_is_text = false, off_is_text = false;
    button->on_picture = make_picture(p.on, p.onWidth, p.onHeight, p.onText, p, on_color, on_is_text);
    button->off_picture = make_picture(p.off, p.offWidth, p.offHeight, p.offText, p, off_color, off_is_text);
    button->show_state();
    button->insert(button->on_picture);
    button->insert(button->off_picture);

    // The listener is stored inside the button's own tree, so a shared pointer in it would make
    // the button keep itself alive.
    std::weak_ptr<Toggle> weak = button;
    auto handler = [weak](eng::TouchEvent& e) {
        auto b = weak.lock();
        return b ? b->touch(e) : false;
    };
    // The on picture alone decides: with an on text and an off image the hit group still takes the
    // touches.
    if (on_is_text) {
        // A touch area a bit wider and flatter than the texts, set a little lower.
        eng::Point ref = p.referencePoint.value_or(eng::Point{0.5, 0.5});
        auto hit = eng::new_group();
        for (const eng::Obj& pic : {button->on_picture, button->off_picture}) {
            // A text 100 wide and 20 high gets an area of 125 by 12.
            auto r = eng::new_rect(pic->x, pic->y, 1.25 * pic->width(), 0.6 * pic->height(), hit.get());
            r->anchorX = ref.x;
            r->anchorY = ref.y;
            r->x = pic->x;
            r->y = pic->y;
            r->alpha = 0;
            r->isHitTestable = true;
        }
        hit->anchorX = ref.x;
        hit->anchorY = ref.y;
        // The height comes from the rectangles, so this has to follow the loop; 12 high moves down
        // by 2.4.
        hit->y += 0.2 * hit->height();
        hit->add_touch_listener(handler);
        button->hit_group = hit;
        button->insert(hit);
    } else {
        button->add_touch_listener(handler);
    }
    return button;
}

}  // namespace toggle
