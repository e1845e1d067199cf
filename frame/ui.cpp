/*
 * Builds a push button and a boxed text label as display groups. newButton assembles the pictures
 * and caption, then routes touches to on_touch, which takes the focus on press, swaps the pictures
 * while the finger moves in and out, and reports a release only when it ends inside. newLabel
 * creates the text and fixes its height on the stage, while place_across sets its horizontal
 * position again after each change of text. Colours of both widgets pass through display_color.
 */
#include "frame/ui.hpp"

#include <algorithm>

#include "engine/stage.hpp"

namespace ui {

using eng::Value;

eng::Color display_color(eng::Color c) {
    auto f = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

// Replaces the whole caption: the old text objects leave the stage before the new ones are made.
// Insertion order is drawing order, so the shadow goes first, the eight outline copies next and
// the coloured text last, on top.
void Button::setText(const std::string& text) {
    for (auto& t : caption) t->remove_self();
    caption.clear();
    const ButtonOptions& o = options;
    // Drawn at twice the size and shown at half, for sharp text on dense screens.
    auto add = [&](double x, double y, eng::Color c) {
        auto t = eng::new_text(text, x, y, o.font, o.size * 2, 0, "center", this);
        t->xScale = t->yScale = 0.5;
        t->fill = display_color(c);
        caption.push_back(t);
    };
    const eng::Color black{0, 0, 0, 1};
    add(3, 2 + o.offset, black);
    if (!o.outline) {
        const int d[8][2] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};
        for (auto& p : d) add(p[0], p[1] + o.offset, black);
    }
    add(0, o.offset, o.textColor);
}

namespace {

// Empty bounds contain no point, so a release over them does not count.
bool inside(const eng::DisplayObject& o, double x, double y) {
    eng::Bounds b = o.content_bounds();
    return !b.empty && x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
}

// Without an over picture the default one must stay visible, or the button would vanish while
// pressed.
void show_rest(Button& b, bool rest) {
    if (!b.overImage) return;
    b.defaultImage->isVisible = rest;
    b.overImage->isVisible = !rest;
}

bool on_touch(Button& b, eng::TouchEvent& e) {
    const ButtonOptions& o = b.options;
    bool result = true;
    if (e.phase == eng::TouchPhase::Began) {
        show_rest(b, false);
        if (o.onEvent)
            result = o.onEvent(Value::record({{"phase", "press"}, {"id", o.id}}));
        else if (o.onPress)
            result = o.onPress(e);
        eng::stage().set_focus(b.shared_from_this(), e.id);
        b.isFocus = true;
        return result;
    }
    // Moves and releases count only after a press that began on this button; a finger sliding in
    // from elsewhere is ignored.
    if (!b.isFocus) return result;
    const bool in = inside(b, e.x, e.y);
    if (e.phase == eng::TouchPhase::Moved) {
        show_rest(b, !in);
    } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
        show_rest(b, true);
        if (e.phase == eng::TouchPhase::Ended && in) {
            // onEvent takes precedence over onRelease. Only the onRelease branch looks at
            // multiClick, so a button with onEvent keeps its listener after a release.
            if (o.onEvent) {
                result = o.onEvent(Value::record({{"phase", "release"}, {"id", o.id}}));
            } else if (o.onRelease) {
                // One release only unless asked for more.
                if (!o.multiClick) b.remove_touch_listener(b.listener);
                result = o.onRelease(e);
            }
        }
        // The focus is given back on a cancel and on a release outside too; otherwise later events
        // of this touch id would still come to the button.
        eng::stage().set_focus(nullptr, e.id);
        b.isFocus = false;
    }
    return result;
}

}  // namespace

std::shared_ptr<Button> newButton(ButtonOptions options, eng::Group* parent) {
    if (options.defaultSrc.empty()) return nullptr;
    auto b = std::make_shared<Button>();
    b->options = std::move(options);
    const ButtonOptions& o = b->options;
    b->defaultImage = eng::new_image(o.defaultSrc, o.defaultX, o.defaultY);
    // Checked before the button is placed, so a failed call leaves no empty group in the parent.
    if (!b->defaultImage) return nullptr;
    eng::place(b, parent);
    b->insert(b->defaultImage);
    if (!o.overSrc.empty()) {
        b->overImage = eng::new_image(o.overSrc, o.overX, o.overY);
        if (b->overImage) {
            b->overImage->isVisible = false;
            b->insert(b->overImage);
        }
    }
    if (o.text) b->setText(*o.text);
    b->x = o.x;
    b->y = o.y;
    // The button owns this listener, so it holds the button weakly to avoid a cycle.
    std::weak_ptr<Button> weak = b;
    b->listener = b->add_touch_listener([weak](eng::TouchEvent& e) {
        auto self = weak.lock();
        return self ? on_touch(*self, e) : false;
    });
    return b;
}

// The anchor moves along with x, so texts of different widths keep the same edge or centre. For a
// box at left 10 and width 200, x becomes 10, 210 or 110; an unknown align is centred.
void Label::place_across() {
    const double left = bounds[0], width = bounds[2];
    if (align == "left") {
        labelText->anchorX = 0;
        labelText->x = left;
    } else if (align == "right") {
        labelText->anchorX = 1;
        labelText->x = left + width;
    } else {
        labelText->anchorX = 0.5;
        labelText->x = left + width * 0.5;
    }
}

void Label::setText(const std::optional<std::string>& text) {
    if (!labelText || !text) return;
    labelText->set_text(*text);
    place_across();
}

void Label::setFillColor(std::optional<double> r, std::optional<double> g, std::optional<double> b,
                         std::optional<double> a) {
    if (!labelText) return;
    // A missing channel counts as 255, which display_color holds to 1, so giving only r = 0 leaves
    // green, blue and alpha full.
    auto ch = [](std::optional<double> v) { return float(v.value_or(255)); };
    labelText->fill = display_color({ch(r), ch(g), ch(b), ch(a)});
}

std::shared_ptr<Label> newLabel(LabelOptions options, eng::Group* parent) {
    auto l = std::make_shared<Label>();
    if (options.bounds) {
        if (!options.text || options.bounds->size() < 4) return nullptr;
        l->bounds = *options.bounds;
        l->align = options.align;
        l->labelText = eng::new_text(*options.text, 0, 0, options.font, options.size, 0, "left", l.get());
        l->labelText->fill = display_color(options.textColor);
        // Top edge on the box's top, by the text's height on the stage.
        l->labelText->anchorY = 0.5;
        // With the middle as anchor, a box top of 40 and a text 24 high give y = 52. setText does
        // not compute this again.
        l->labelText->y = l->bounds[1] + l->labelText->height() * 0.5;
        l->place_across();
    }
    eng::place(l, parent);
    return l;
}

}  // namespace ui
