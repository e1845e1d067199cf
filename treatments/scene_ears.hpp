// The ear treatment "scene_ears": a torch held lit over each infected ear opens the germ hunt
// for that ear, and winning the hunt heals it; then a cotton plug from the tray goes into every
// healed ear, and the patient offers the high five.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "patients/lib_items.hpp"
#include "treatments/mini_hunt.hpp"
#include "treatments/scene_template.hpp"

namespace scene_ears {

inline constexpr double kHoldMs = 1500;  // the lit torch over an ear, before the hunt opens
inline constexpr int kGermsPerHunt = 5;
inline constexpr double kLightRadius = 30;   // the lamp's reach to an ear (strictly less)
inline constexpr double kCottonRadius = 50;  // a cotton this close to a healed ear snaps in
inline constexpr int kCottonCount = 8;

// Where a fitted cotton sits in the ear prop's own coordinates, and the x scale it takes (the
// right ear's cotton is mirrored). Nothing for an unknown kind or side.
struct CottonFit {
    double x = 0, y = 0;
    double x_scale = 1;
};
std::optional<CottonFit> cotton_fit(const std::string& kind, const std::string& which);

// The tray's eight rows: icon "menu-ear-cottonK.png", pulled-out cotton "ear-cottonK.png".
std::vector<lib_items::TrayItem> cotton_rows();

// The torch: off or lit, leaning toward the middle of the screen while it is held, with the hold
// timer of its lit lamp over an ear.
class Flashlight : public treatments::DragTool {
  public:
    struct Params {
        double border = 0;  // the x that decides which way it leans
        std::function<void(treatments::DragTool&)> began_callback, moved_callback, ended_callback;
        std::function<void(Flashlight&)> light_callback;  // the lamp stayed lit for the whole hold
    };
    Params params;
    double border = 0;
    std::optional<bool> is_on;
    int rotating = 0;        // -1, 0 or 1: the tilt under way
    std::optional<int> tgt;  // index of the ear the lamp last lit

    void create();
    void enable(bool on) override;
    void switch_lamp(bool on, bool silent = false);
    void rotate(bool on);
    eng::Obj light_off() const;
    eng::Obj lit() const;
};
using FlashlightPtr = std::shared_ptr<Flashlight>;
FlashlightPtr new_flashlight(Flashlight::Params params = {});

struct EarTarget {
    std::string name;  // the patient's item key of the ear prop
    double x = 0, y = 0;
    bool healed = false;
    bool cottoned = false;
};

class EarsScene : public treatments::TreatmentScene {
  public:
    EarsScene();

    std::vector<EarTarget> targets;
    int cotton_id = 0;
    bool on_ear = false;   // the lamp is lit over an ear and the hold is running
    int hunt_target = -1;  // the ear of the hunt under way

    void create_step(int step) override;
    void remove_step(int step, std::function<void()> then) override;
    void on_leaving() override;
    void create_scene_particles() override;

    void create_step_1();
    void create_step_2();
    void remove_light(std::function<void()> callback);

    // Parts, for the step logic and tests.
    FlashlightPtr light() const { return item_as<Flashlight>("light"); }
    mini_hunt::GermHuntPtr germs_game() const { return item_as<mini_hunt::GermHunt>("germs_game"); }
    std::shared_ptr<lib_pets::InfectedEar> ear(const std::string& name) const;

  private:
    void light_moved(Flashlight& torch);
    void light_ended(Flashlight& torch);
    void leave_ear(Flashlight& torch);  // the lamp leaves the ear it lit before the hold is over
    void open_hunt(Flashlight& torch);
    void cotton_pulled(eng::TouchEvent& event);
    bool fit_cotton(const std::string& key, const eng::Obj& cotton);
    void cotton_fitted(const std::string& key, int target, CottonFit fit);
    void finish_test();
};

// The scene under its name for the scene manager.
void register_scene();

}  // namespace scene_ears
