/*
 * Puts an addition question on a modal panel and runs the request's callback according to the
 * outcome. show_dialog stores the panel in the per-run slot and builds it; the keypad fills
 * `input`, and the continue button has judge compare it with `sum`. A right answer leads to
 * success_callback after a second, a wrong one shakes the panel and clears the input. The ways out
 * meet in destroy, whose hook `closing` frees the slot. `enabled` locks keypad and buttons from an
 * accepted button press until a wrong answer has been shown.
 */
#include "services/parental_gate.hpp"

#include <map>
#include <vector>

#include "engine/display.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "frame/lib_object.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "services/parental_gate_anim.hpp"

namespace parental_gate {

namespace {

using eng::Value;

constexpr const char* kTag = "PARENTRAL_GATE";
constexpr const char* kDir = "images/parental_gate/";
constexpr const char* kFont = "OpenSans-Bold.ttf";
// Pairs of x offset from the screen centre and duration in ms, 380 ms in total. The last offset
// must be 0, or the panel would come to rest off centre.
constexpr double kShakeSteps[][2] = {{-5, 40}, {5, 80}, {-5, 80}, {3, 70}, {-3, 70}, {0, 40}};

const eng::Color kQuestionGrey{59 / 255.f, 59 / 255.f, 59 / 255.f, 1};
const eng::Color kInputGrey{161 / 255.f, 161 / 255.f, 161 / 255.f, 1};
const eng::Color kRight{150 / 255.f, 216 / 255.f, 126 / 255.f, 1};
const eng::Color kWrong{1, 0, 0, 1};

std::string image(const std::string& name) { return std::string(kDir) + name; }

void log(const std::string& message) { utils::debug_log(kTag, message); }

// Whether a content point lies inside an object's bounds, edges included; an object whose
// bounds cannot be read counts as hit (the finger was on it when the touch began).
bool inside(const eng::DisplayObject& o, double x, double y) {
    eng::Bounds b = o.content_bounds();
    if (b.empty) return true;
    return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
}

class Dialog;

// Per-run state of the gate: the switch (read once) and the one open panel.
struct GateState {
    bool loaded = false;
    bool on = false;
    // Keeps the panel alive while it is shown; a non-null value is also what makes show_dialog
    // drop further requests.
    std::shared_ptr<Dialog> open;
};

GateState& state() {
    GateState& s = eng::rt().module<GateState>();
    // The setting is read once per runtime, because the module object lives on the runtime and
    // `loaded` stays true until that is replaced.
    if (!s.loaded) {
        s.loaded = true;
        s.on = frame::setting_true("parental_gate");
    }
    return s;
}

// The panel: a composite object with the layers "back", "middle" and "front". Its timer slot
// holds the second after a right answer and its tween slot the shake, so destroying it cancels
// both and no callback runs after it has gone.
class Dialog : public lib_object::Object {
  public:
    gate_options opts;
    bool enabled = true;
    // Digits in typing order, at most two.
    std::vector<int> input;
    Sum sum;

    void create();

  private:
    frame::OverlayHold overlay_;  // the keys, while the panel lives

    std::shared_ptr<eng::TextObject> text(const char* name) {
        auto* it = items.find(name);
        return it ? it->as<eng::TextObject>() : nullptr;
    }
    void add_key(const std::string& value, double x, double y);
    void add_button(const std::string& name, const std::string& file, double w, double h, double x, double y,
                    void (Dialog::*act)());
    void press_key(const std::string& value);
    void show_input();
    void judge();
    void decline();
    void after_wrong();
    bool on_key(const eng::KeyEvent& event);
    static void closing(lib_object::Object& o);
};

void Dialog::create() {
    overlay_ = frame::OverlayHold(later([](Dialog& d, const eng::KeyEvent& e) { return d.on_key(e); }));
    on_destroy = &Dialog::closing;

    sum = draw_sum(eng::rt().random);
    log(std::to_string(sum.a) + " + " + std::to_string(sum.b) + " = " + std::to_string(sum.s));

    auto& st = eng::stage();
    const auto& m = st.metrics();
    view->name = kDialogName;
    view->x = m.center_x();
    view->y = m.center_y();
    view->to_front();

    // Back: the dimmer over the whole visible screen takes every touch, then the panel.
    eng::Group* back = add_layer("back").get();
    add_layer("middle");
    eng::Group* front = add_layer("front").get();
    // The view sits at the screen centre and its children are placed relative to it, so the centre
    // of the visible area is converted by subtracting the view's position. The extra 20 units
    // reach 10 past each edge.
    double cx = st.screen_origin_x() + m.actual_w / 2 - m.center_x();
    double cy = st.screen_origin_y() + m.actual_h / 2 - m.center_y();
    auto dim = eng::new_rect(cx, cy, m.actual_w + 20, m.actual_h + 20, back);
    dim->fill = {0, 0, 0, 0.35f};
    dim->add_touch_listener([](eng::TouchEvent&) { return true; });
    items["dim"] = dim;
    items["bg"] = eng::new_image(image("bg.png"), 183, 265, back);

    // Middle: the keypad, four rows of three with the bottom-left cell empty.
    const char* keys[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {nullptr, "0", "back"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (keys[r][c]) add_key(keys[r][c], -58 + 58 * c, -14 + 30 * r);

    // Front: the figure, the heading over its shadow, the question and the answer, the buttons.
    if (auto sheet = age_gate_sheet()) {
        // Without a readable sheet the panel opens with no figure, and the question works the
        // same.
        auto fig = eng::new_sprite(sheet, age_gate_sequence_data(), front);
        fig->x = -44;
        fig->y = -97;
        fig->set_sequence("age_gate");
        fig->play();
        sprites["parents_animation"] = sheet;
        items["parents_animation"] = fig;
    }
    auto shadow = eng::new_text("FOR\nPARENTS", 32, -94.5, kFont, 13, 0, "center", front);
    shadow->fill = {0, 0, 0, 1};
    items["heading_shadow"] = shadow;
    auto heading = eng::new_text("FOR\nPARENTS", 32, -95.5, kFont, 13, 0, "center", front);
    heading->fill = {1, 1, 1, 1};
    items["heading"] = heading;

    auto question = eng::new_text(question_text(sum), 0, -50, kFont, 25, 0, "left", front);
    question->anchorX = 0;
    // The question is anchored at its left edge and starts 17 units further left than centring
    // would put it, which leaves room for the typed digits. The answer then begins exactly where
    // the question's width ends.
    question->x = -(question->width() / 2 + 17);
    question->fill = kQuestionGrey;
    items[kQuestionName] = question;
    auto answer = eng::new_text("", question->x + question->width(), -50, kFont, 25, 0, "left", front);
    answer->anchorX = 0;
    answer->fill = kInputGrey;
    items[kInputName] = answer;

    add_button(kCancelName, "cancel.png", 85, 30, -42.5, 110, &Dialog::decline);
    add_button(kContinueName, "continue.png", 85, 30, 42.5, 110, &Dialog::judge);
    add_button(kCloseName, "cancel_big.png", 41, 41, 83, -115, &Dialog::decline);
}

void Dialog::add_key(const std::string& value, double x, double y) {
    auto key = add_group("button_" + value, "middle");
    key->x = x;
    key->y = y;
    key->fields.set("value", value);
    auto idle = eng::new_image(image(value == "back" ? "button_back.png" : "button_inactive.png"), 58, 30, key.get());
    auto pressed = eng::new_image(image("button_active.png"), 58, 30, key.get());
    auto label = eng::new_image(image(value + ".png"), 58, 30, key.get());
    if (idle) idle->name = "idle";
    if (label) label->name = "label";
    if (pressed) {
        pressed->name = "pressed";
        pressed->isVisible = false;
    }
    // Shows either the idle or the pressed picture. Each is checked for null because an image may
    // not have been created.
    auto look = [idle, pressed](bool down) {
        if (idle) idle->isVisible = !down;
        if (pressed) pressed->isVisible = down;
    };
    // The listener is stored on the key itself, so a strong pointer here would keep the key alive
    // through its own listener.
    std::weak_ptr<eng::Group> wk = key;
    // Tells whether this key owns the current touch. It is shared so that it outlasts this
    // function and keeps its value between events; once a drag off clears it, later events of that
    // touch are ignored until a new one begins.
    auto held = std::make_shared<bool>(false);
    key->add_touch_listener(later([wk, look, held, value](Dialog& d, eng::TouchEvent& e) {
        auto k = wk.lock();
        if (!k || !d.enabled) return false;
        auto& st = eng::stage();
        if (e.phase == eng::TouchPhase::Began) {
            // With the focus set, the key goes on receiving this touch after the finger leaves it,
            // which the drag-off test below depends on.
            st.set_focus(k, e.id);
            *held = true;
            look(true);
        } else if (!*held) {
            return false;
        } else if (e.phase == eng::TouchPhase::Moved) {
            if (!inside(*k, e.x, e.y)) {  // dragged off: the press is abandoned
                st.set_focus(nullptr, e.id);
                *held = false;
                look(false);
            }
        } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
            st.set_focus(nullptr, e.id);
            *held = false;
            look(false);
            // The digit is entered when the touch finishes, not when it starts, so a press can
            // still be abandoned.
            d.press_key(value);
        }
        return true;
    }));
}

void Dialog::add_button(const std::string& name, const std::string& file, double w, double h, double x, double y,
                        void (Dialog::*act)()) {
    auto b = eng::new_image(image(file), w, h, layers[std::string("front")].get().get());
    if (!b) return;
    b->x = x;
    b->y = y;
    if (name == kContinueName) b->fields.set("confirm", true);
    items[name] = b;
    std::weak_ptr<eng::ImageObject> wb = b;
    b->add_touch_listener(later([wb, act](Dialog& d, eng::TouchEvent& e) {
        auto o = wb.lock();
        if (!o || !d.enabled) return false;
        auto& st = eng::stage();
        if (e.phase == eng::TouchPhase::Began) {
            st.set_focus(o, e.id);
        } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
            st.set_focus(nullptr, e.id);
            // Only the position at the end counts: sliding off and lifting does nothing, sliding
            // off and back on still triggers the button.
            if (inside(*o, e.x, e.y)) {
                // Locked before the action runs, so a second tap can't trigger another one.
                // Nothing may use the dialog after the action, because decline destroys it.
                d.enabled = false;
                (d.*act)();
            }
        }
        return true;
    }));
}

void Dialog::press_key(const std::string& value) {
    if (value == "back") {
        // Deleting from an empty input does nothing, and a third digit is ignored in the same way.
        if (!input.empty()) input.pop_back();
    } else if (input.size() < 2) {
        input.push_back(value[0] - '0');
    }
    show_input();
}

void Dialog::show_input() {
    std::string t;
    for (int digit : input) t += char('0' + digit);
    if (auto a = text(kInputName)) a->set_text(t);
}

void Dialog::judge() {
    int typed = -1;  // no digits, no number
    // Builds the number from left to right: 4 then 7 gives 4, then 4 * 10 + 7 = 47. An empty input
    // stays at -1, which can't equal a sum of 15 or more.
    for (int digit : input) typed = (typed < 0 ? 0 : typed * 10) + digit;
    auto question = text(kQuestionName);
    auto answer = text(kInputName);
    if (typed == sum.s) {
        log("SUCCESS");
        question->fill = kRight;
        answer->fill = kRight;
        // The timer slot must be empty before it takes the new timer. `enabled` stays false during
        // the second of green text, but on_key doesn't look at it, so the back key in that time
        // closes the panel and success_callback never runs.
        cancel_timer();
        timer() = eng::rt().timers.after(1000, later([](Dialog& d) {
                                             // The callback runs while the panel still holds the
                                             // slot, so a show_dialog call made inside it is
                                             // dropped. The same holds for fail_callback in
                                             // decline.
                                             if (d.opts.success_callback) d.opts.success_callback();
                                             d.destroy();
                                         }));
    } else {
        log("WRONG");
        question->fill = kWrong;
        answer->fill = kWrong;
        ui_effects::Params p;
        p.name = lib_object::kTransition;
        // The offsets are absolute positions, which is why the centre is added to each x and y
        // repeats the view's own value.
        p.fixed = true;
        const double cx = eng::stage().metrics().center_x();
        for (auto& step : kShakeSteps) {
            p.offsets_x.push_back(cx + step[0]);
            p.offsets_y.push_back(view->y);
            p.times.push_back(step[1]);
            p.easings.push_back("linear");
        }
        // Input is unlocked only when the shake has ended, so nothing can be typed while the wrong
        // answer is still shown in red.
        p.callback = later([](Dialog& d) { d.after_wrong(); });
        ui_effects::bouncexy(view, p);
    }
}

void Dialog::after_wrong() {
    enabled = true;
    text(kQuestionName)->fill = kQuestionGrey;
    text(kInputName)->fill = kInputGrey;
    input.clear();
    show_input();
}

void Dialog::decline() {
    log("FAILED");
    if (opts.fail_callback) opts.fail_callback();
    destroy();
}

bool Dialog::on_key(const eng::KeyEvent& event) {
    const std::string& key = event.keyName;
    log(std::string("key pressed - phase: ") + eng::phase_name(event.phase) + ", keyName: " + key);
    // Android's back key closes the panel; in the simulator the key "q" stands in for it. Other
    // keys are reported as not handled.
    bool back = (key == "back" && eng::platform_name() == "Android") || (key == "q" && eng::is_simulator());
    if (!back) return false;
    if (event.phase == eng::KeyPhase::Down) destroy();
    return true;
}

// Every way out: the keys go back to the overlay below or to the frame, and the slot is free
// again.
void Dialog::closing(lib_object::Object& o) {
    auto& d = static_cast<Dialog&>(o);
    d.overlay_.release();
    GateState& s = state();
    // The slot is cleared only if it still holds this very panel, so closing one can't release
    // another.
    if (s.open.get() == &d) s.open.reset();
}

}  // namespace

Sum draw_sum(eng::Random& random) {
    Sum r;
    do {
        // Sums ending in 0 or 1 are drawn again: A's units run from 1 to one below the sum's, and
        // that range would be empty.
        r.s = int(random.range(15, 99));
    } while (r.s % 10 < 2);
    int tens = r.s / 10, units = r.s % 10;
    // For S = 47, A may be 10 * 2 + 3 = 23, leaving B = 24. A's tens may equal those of S, and B
    // then has one digit: S = 15 with A = 12 gives B = 3.
    r.a = 10 * int(random.range(1, tens)) + int(random.range(1, units - 1));
    r.b = r.s - r.a;
    return r;
}

std::string question_text(const Sum& sum) { return std::to_string(sum.a) + " + " + std::to_string(sum.b) + " = "; }

bool parental_gate_on() { return state().on; }

bool dialog_open() { return state().open != nullptr; }

void close_dialog() {
    // The local copy keeps the panel alive while destroy runs, since `closing` resets the slot's
    // pointer on the way.
    if (auto d = state().open) d->destroy();
}

void show_dialog(const gate_options& options) {
    GateState& s = state();
    if (s.open) return;  // one request at a time; this one is dropped with its callbacks
    if (!s.on) {
        if (options.success_callback) options.success_callback();
        return;
    }
    auto d = lib_object::new_object<Dialog>();
    d->opts = options;
    // The slot is taken before the panel is built, so a request arriving during create would
    // already be dropped.
    s.open = d;
    d->create();
}

}  // namespace parental_gate
