// The game object every treatment scene plays on: the room with its bed, the patient rebuilt
// from game_data's record, Back and Next, the step icons, the progress bar, an invisible target
// for the patient's eyes, sparkles for a finished step and a hint every 6 s of idleness. The
// scene adds its step machine (`next_step`) and its tools as items; the object calls back into
// the scene only through `next_step`, after the high five.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/lib_object.hpp"
#include "patients/lib_items.hpp"
#include "patients/lib_pets.hpp"

namespace lib_game {

// What a scene's tool tells the hint: whether it takes touches now. Tools that are composite
// objects derive from it; other items say it in their display's field "enabled".
class Tool {
  public:
    virtual ~Tool() = default;
    virtual bool tool_enabled() const = 0;
};
// Whether an item counts as an enabled tool.
bool item_enabled(const lib_object::Item& item);

struct GameOptions {
    std::optional<lib_items::ControlTable> interface_def;  // holds button_back and button_next
    std::optional<std::vector<lib_items::StepDef>> steps_def;
    lib_items::ControlHandler button_handler;
    std::optional<double> steps_y;  // before the inset; 35 when not given
    bool progress_bar = false;
};

class Game : public lib_object::Object {
  public:
    std::string scene_name;
    // The scene's step machine; the object runs it after the high five.
    std::function<void()> next_step;

    void create(const GameOptions& options);
    void init_particles();
    void destroy_particles();
    // At a content point with a radius, or (no point) over the patient's body.
    void start_finish_particles(std::optional<eng::Point> at = std::nullopt, double radius = 30);
    void next_button_bounce(bool on);
    void show_buttons(bool back, bool next);
    void look_at(const eng::Obj& target);
    void hint(const std::string& key);
    void start_hints(bool on, const std::string& key = "");
    void finish_step(bool final = false);
    void finish_treatment();
    struct SlideOptions {
        std::optional<double> x, y;
        std::function<void()> callback;
    };
    void slide_tool(const std::string& key, const SlideOptions& options = {});
    void on_scene_show();
    void on_scene_hide();
    void on_next_step(int step);

    // Parts, for the scene and tests.
    std::shared_ptr<lib_pets::Character> patient() const;
    lib_items::InterfacePtr interface() const;
    lib_items::StepsDisplayPtr steps_display() const;
    lib_items::ProgressBarPtr progress_bar() const;
    eng::Obj eyes_target() const;
    eng::Obj button(const std::string& key) const;  // "button_back", "button_next"
    std::string emitter_name() const { return "SparkleEmmiter_" + scene_name; }
    std::string particle_name() const { return "Sparkle_" + scene_name; }
};
using GamePtr = std::shared_ptr<Game>;

// The item keys the idle hint looks for, first match wins.
const std::vector<std::string>& hint_order();

// Needs game_data with a patient record; without one the object has no patient.
GamePtr new_game(const GameOptions& options = {});

// The patient's gestures, called when the character offers them (the same calls the reception
// makes). A continuation runs at once when the character has no such gesture.
namespace gestures {
template <class C>
void shake_head(C& c, int loops, std::function<void()> then = {}) {
    if constexpr (requires { c.shake_head(std::optional<int>(loops), std::function<void()>()); })
        c.shake_head(std::optional<int>(loops), std::move(then));
}
template <class C>
void show_dialog(C& c) {
    if constexpr (requires { c.show_dialog(std::optional<double>()); }) c.show_dialog(std::nullopt);
}
template <class C>
void mute(C& c, bool flag) {
    if constexpr (requires { c.mute(std::optional<bool>(flag)); }) c.mute(std::optional<bool>(flag));
}
template <class C>
void start_shaking_paws(C& c, bool on) {
    if constexpr (requires { c.start_shaking_paws(on); }) c.start_shaking_paws(on);
}
template <class C>
void start_shaking_tail(C& c, bool on) {
    if constexpr (requires { c.start_shaking_tail(on); }) c.start_shaking_tail(on);
}
template <class C>
void be_sad(C& c, std::function<void()> then) {
    if constexpr (requires { c.be_sad(std::function<void()>()); })
        c.be_sad(std::move(then));
    else if (then)
        then();
}
template <class C>
void give_hi5(C& c, std::function<void()> then) {
    if constexpr (requires { c.give_hi5(std::function<void()>()); })
        c.give_hi5(std::move(then));
    else if (then)
        then();
}
}  // namespace gestures

}  // namespace lib_game
