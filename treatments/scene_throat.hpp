// The throat treatment "scene_throat": a magnifying glass that shows the patient's head 2.2 times
// larger near the mouth and, held still for 2000 ms just inside the mouth, opens the germ-tapping
// game whose win heals the throat; then a throat spray, counted while the nozzle is in the mouth,
// 4000 ms in as many pieces as the player likes; then the high five.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "patients/lib_pets.hpp"
#include "treatments/mini_germs.hpp"
#include "treatments/scene_template.hpp"

namespace scene_throat {

inline constexpr double kHoldMs = 2000;   // the magnifier held on the spot
inline constexpr double kSprayMs = 4000;  // spraying needed in all
inline constexpr double kZoomScale = 2.2;
inline constexpr double kZoomRadius = 55;  // around the mouth point
inline constexpr double kSpotRadius = 15;
inline constexpr double kSpotOffset = 20;  // the spot lies this far below the mouth point
inline constexpr double kSprayRadius = 15;

// The magnifying glass: the glass turned by 30 degrees and, under it, a masked view of a second,
// head-only build of the patient at 2.2 times, placed so that what lies under the working point
// on the real patient shows at the working point.
class Magnifier : public treatments::DragTool {
  public:
    double zoom_scale = kZoomScale;
    bool zoomed = false;
    // The real patient, whose head the view follows.
    std::function<std::shared_ptr<lib_pets::Character>()> patient;

    void create();
    double entry_width() const override;  // the glass alone, not the hidden enlarged head
    void calc_zoom();
    void zoom(bool on);
    eng::GroupPtr throat() const;
    eng::GroupPtr sore_throat_group() const;
    std::shared_ptr<lib_pets::Character> head() const;  // the head-only copy

  private:
    std::optional<bool> zoom_state_;  // unset until the first zoom, which always applies
};
using MagnifierPtr = std::shared_ptr<Magnifier>;

// The throat spray: counts how long it sprayed, with its own looping sound and the scene's
// "e_spray" emitter at the nozzle.
class ThroatSpray : public treatments::DragTool {
  public:
    bool spraying = false;
    std::optional<double> spraying_start;  // the clock when the current spraying began

    void create();
    // Nothing when already in that state; else 0 when turning on and the milliseconds just
    // sprayed when turning off.
    std::optional<double> spray(bool on);
};
using ThroatSprayPtr = std::shared_ptr<ThroatSpray>;

struct ToolCallbacks {
    std::function<void(treatments::DragTool&)> began_callback, moved_callback, ended_callback;
};
MagnifierPtr new_magnifier(ToolCallbacks callbacks = {},
                           std::function<std::shared_ptr<lib_pets::Character>()> patient = {});
ThroatSprayPtr new_throat_spray(ToolCallbacks callbacks = {});

class ThroatScene : public treatments::TreatmentScene {
  public:
    ThroatScene();

    // Step state, read by tests.
    eng::Point mouth_point, spot_point, spray_point;
    treatments::HoldCheck hold;  // the magnifier on the spot
    bool step2_running = false;
    double spraying_time = 0;

    void setup_game() override;
    void create_scene_particles() override;
    void create_step(int step) override;

    void create_step_1();
    void create_step_2();
    void check_step_2_win(double ms);
    void game_ended();
    void remove_spray(std::function<void()> continuation);

  private:
    void magnifier_done();
    void open_germs_game();
    void set_mouth(const std::string& m);
    eng::Point mouth_content(eng::Point local) const;
};

// The scene under its name for the scene manager.
void register_scene();

}  // namespace scene_throat
