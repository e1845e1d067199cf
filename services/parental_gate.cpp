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
#include "frame/utils.hpp"
#include "services/parental_gate_anim.hpp"

namespace parental_gate {

namespace {

using eng::Value;

constexpr const char* kTag = "PARENTRAL_GATE";
constexpr const char* kDir = "images/parental_gate/";
constexpr const char* kFont = "OpenSans-Bold.ttf";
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
    std::shared_ptr<Dialog> open;
};

GateState& state() {
    GateState& s = eng::rt().module<GateState>();
    if (!s.loaded) {
        s.loaded = true;
        s.on = frame::setting_true("parental_gate");
    }
    return s;
}

class Dialog : public std::enable_shared_from_this<Dialog> {
public:
    explicit Dialog(gate_options o) : opts_(std::move(o)) {}

    void create();
    void destroy();

private:
    gate_options opts_;
    bool enabled_ = true;
    bool destroyed_ = false;
    std::vector<int> input_;
    Sum sum_;

    eng::GroupPtr view_;
    std::map<std::string, eng::GroupPtr> layers_;
    std::shared_ptr<eng::TextObject> question_, input_text_;
    eng::TimerId timer_ = 0;
    eng::TweenId transition_ = 0;
    eng::ListenerId key_listener_ = 0;

    eng::Group* layer(const std::string& name) {
        auto& l = layers_[name];
        if (!l) {
            l = eng::new_group(view_.get());
            l->name = name;
        }
        return l.get();
    }
    void add_key(const std::string& value, double x, double y);
    void add_button(const std::string& name, const std::string& file, double w, double h, double x, double y,
                    std::function<void()> act);
    void press_key(const std::string& value);
    void show_input();
    void judge();
    void decline();
    void shake(size_t step);
    void after_wrong();
    Value on_key(const Value& event);
};

void Dialog::create() {
    auto self = shared_from_this();
    frame::globals().KEY_EVENT_BLOCKED = true;
    key_listener_ = eng::rt().events.add("key", eng::EventListener([w = std::weak_ptr<Dialog>(self)](const Value& e) {
        auto d = w.lock();
        return d ? d->on_key(e) : Value();
    }));

    sum_ = draw_sum(eng::rt().random);
    log(std::to_string(sum_.a) + " + " + std::to_string(sum_.b) + " = " + std::to_string(sum_.s));

    auto& st = eng::stage();
    const auto& m = st.metrics();
    view_ = eng::new_group();
    view_->name = kDialogName;
    view_->x = m.center_x();
    view_->y = m.center_y();

    // Back: the dimmer over the whole visible screen takes every touch, then the panel.
    eng::Group* back = layer("back");
    layer("middle");  // made now so the layers stack back, middle, front
    eng::Group* front = layer("front");
    double cx = st.screen_origin_x() + m.actual_w / 2 - m.center_x();
    double cy = st.screen_origin_y() + m.actual_h / 2 - m.center_y();
    auto dim = eng::new_rect(cx, cy, m.actual_w + 20, m.actual_h + 20, back);
    dim->name = "dim";
    dim->fill = {0, 0, 0, 0.35f};
    dim->add_touch_listener([](eng::TouchEvent&) { return true; });
    if (auto bg = eng::new_image(image("bg.png"), 183, 265, back)) bg->name = "bg";

    // Middle: the keypad, four rows of three with the bottom-left cell empty.
    const char* keys[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {nullptr, "0", "back"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (keys[r][c]) add_key(keys[r][c], -58 + 58 * c, -14 + 30 * r);

    // Front: the figure, the heading over its shadow, the question and the answer, the buttons.
    if (auto sheet = age_gate_sheet()) {
        auto fig = eng::new_sprite(sheet, age_gate_sequence_data(), front);
        fig->name = "parents_animation";
        fig->x = -44;
        fig->y = -97;
        fig->set_sequence("age_gate");
        fig->play();
    }
    auto shadow = eng::new_text("FOR\nPARENTS", 32, -94.5, kFont, 13, 0, "center", front);
    shadow->name = "heading_shadow";
    shadow->fill = {0, 0, 0, 1};
    auto heading = eng::new_text("FOR\nPARENTS", 32, -95.5, kFont, 13, 0, "center", front);
    heading->name = "heading";
    heading->fill = {1, 1, 1, 1};

    question_ = eng::new_text(question_text(sum_), 0, -50, kFont, 25, 0, "left", front);
    question_->name = kQuestionName;
    question_->anchorX = 0;
    question_->x = -(question_->width() / 2 + 17);
    question_->fill = kQuestionGrey;
    input_text_ = eng::new_text("", question_->x + question_->width(), -50, kFont, 25, 0, "left", front);
    input_text_->name = kInputName;
    input_text_->anchorX = 0;
    input_text_->fill = kInputGrey;

    std::weak_ptr<Dialog> w = self;
    add_button(kCancelName, "cancel.png", 85, 30, -42.5, 110, [w] { if (auto d = w.lock()) d->decline(); });
    add_button(kContinueName, "continue.png", 85, 30, 42.5, 110, [w] { if (auto d = w.lock()) d->judge(); });
    add_button(kCloseName, "cancel_big.png", 41, 41, 83, -115, [w] { if (auto d = w.lock()) d->decline(); });
}

void Dialog::add_key(const std::string& value, double x, double y) {
    auto key = eng::new_group(layer("middle"));
    key->name = "button_" + value;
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
    auto look = [idle, pressed](bool down) {
        if (idle) idle->isVisible = !down;
        if (pressed) pressed->isVisible = down;
    };
    std::weak_ptr<Dialog> w = weak_from_this();
    std::weak_ptr<eng::Group> wk = key;
    auto held = std::make_shared<bool>(false);
    key->add_touch_listener([w, wk, look, held, value](eng::TouchEvent& e) {
        auto d = w.lock();
        auto k = wk.lock();
        if (!d || !k || !d->enabled_) return false;
        auto& st = eng::stage();
        if (e.phase == "began") {
            st.set_focus(k, e.id);
            *held = true;
            look(true);
        } else if (!*held) {
            return false;
        } else if (e.phase == "moved") {
            if (!inside(*k, e.x, e.y)) {  // dragged off: the press is abandoned
                st.set_focus(nullptr, e.id);
                *held = false;
                look(false);
            }
        } else if (e.phase == "ended" || e.phase == "cancelled") {
            st.set_focus(nullptr, e.id);
            *held = false;
            look(false);
            d->press_key(value);
        }
        return true;
    });
}

void Dialog::add_button(const std::string& name, const std::string& file, double w, double h, double x, double y,
                        std::function<void()> act) {
    auto b = eng::new_image(image(file), w, h, layer("front"));
    if (!b) return;
    b->name = name;
    b->x = x;
    b->y = y;
    if (name == kContinueName) b->fields.set("confirm", true);
    std::weak_ptr<Dialog> wd = weak_from_this();
    std::weak_ptr<eng::ImageObject> wb = b;
    b->add_touch_listener([wd, wb, act](eng::TouchEvent& e) {
        auto d = wd.lock();
        auto o = wb.lock();
        if (!d || !o || !d->enabled_) return false;
        auto& st = eng::stage();
        if (e.phase == "began") {
            st.set_focus(o, e.id);
        } else if (e.phase == "ended" || e.phase == "cancelled") {
            st.set_focus(nullptr, e.id);
            if (inside(*o, e.x, e.y)) {
                d->enabled_ = false;
                act();
            }
        }
        return true;
    });
}

void Dialog::press_key(const std::string& value) {
    if (value == "back") {
        if (!input_.empty()) input_.pop_back();
    } else if (input_.size() < 2) {
        input_.push_back(value[0] - '0');
    }
    show_input();
}

void Dialog::show_input() {
    std::string t;
    for (int digit : input_) t += char('0' + digit);
    input_text_->set_text(t);
}

void Dialog::judge() {
    int typed = -1;  // no digits, no number
    for (int digit : input_) typed = (typed < 0 ? 0 : typed * 10) + digit;
    if (typed == sum_.s) {
        log("SUCCESS");
        question_->fill = kRight;
        input_text_->fill = kRight;
        std::weak_ptr<Dialog> w = weak_from_this();
        timer_ = eng::rt().timers.after(1000, [w] {
            auto d = w.lock();
            if (!d || d->destroyed_) return;
            d->timer_ = 0;
            if (d->opts_.success_callback) d->opts_.success_callback();
            d->destroy();
        });
    } else {
        log("WRONG");
        question_->fill = kWrong;
        input_text_->fill = kWrong;
        shake(0);
    }
}

void Dialog::shake(size_t step) {
    if (destroyed_) return;
    if (step == std::size(kShakeSteps)) {
        transition_ = 0;
        after_wrong();
        return;
    }
    std::weak_ptr<Dialog> w = weak_from_this();
    double cx = eng::stage().metrics().center_x();
    transition_ = eng::tween::to(view_, {{"x", cx + kShakeSteps[step][0]}}, kShakeSteps[step][1], 0, "linear",
                                 [w, step] {
                                     if (auto d = w.lock()) d->shake(step + 1);
                                 });
}

void Dialog::after_wrong() {
    enabled_ = true;
    question_->fill = kQuestionGrey;
    input_text_->fill = kInputGrey;
    input_.clear();
    show_input();
}

void Dialog::decline() {
    log("FAILED");
    auto self = shared_from_this();
    if (opts_.fail_callback) opts_.fail_callback();
    destroy();
}

Value Dialog::on_key(const Value& event) {
    const std::string phase = event["phase"].as_text();
    const std::string key = event["keyName"].as_text();
    log("key pressed - phase: " + phase + ", keyName: " + key);
    bool back = (key == "back" && eng::platform_name() == "Android") || (key == "q" && eng::is_simulator());
    if (!back) return Value(false);
    if (phase == "down") {
        auto self = shared_from_this();
        destroy();
    }
    return Value(true);
}

void Dialog::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    auto self = shared_from_this();  // the slot may hold the last reference
    frame::globals().KEY_EVENT_BLOCKED = false;
    if (key_listener_) eng::rt().events.remove(key_listener_);
    key_listener_ = 0;
    GateState& s = state();
    if (s.open.get() == this) s.open.reset();
    if (timer_) eng::rt().timers.cancel(timer_);
    timer_ = 0;
    if (transition_) eng::tween::cancel(transition_);
    transition_ = 0;
    if (view_) {
        eng::cancel_object_tweens(view_.get());
        view_->remove_self();
    }
    view_.reset();
    layers_.clear();
    question_.reset();
    input_text_.reset();
}

}  // namespace

Sum draw_sum(eng::Random& random) {
    Sum r;
    do {
        r.s = int(random.range(15, 99));
    } while (r.s % 10 < 2);
    int tens = r.s / 10, units = r.s % 10;
    r.a = 10 * int(random.range(1, tens)) + int(random.range(1, units - 1));
    r.b = r.s - r.a;
    return r;
}

std::string question_text(const Sum& sum) {
    return std::to_string(sum.a) + " + " + std::to_string(sum.b) + " = ";
}

bool parental_gate_on() { return state().on; }

bool dialog_open() { return state().open != nullptr; }

void close_dialog() {
    if (auto d = state().open) d->destroy();
}

void show_dialog(const gate_options& options) {
    GateState& s = state();
    if (s.open) return;  // one request at a time; this one is dropped with its callbacks
    if (!s.on) {
        if (options.success_callback) options.success_callback();
        return;
    }
    auto d = std::make_shared<Dialog>(options);
    s.open = d;
    d->create();
}

}  // namespace parental_gate
