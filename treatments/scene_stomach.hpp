// The stomach treatment "scene_stomach": an ultrasound probe held on the belly for 4000 ms opens
// the claw crane, whose win cures the ache; then the pet is fed from a tray of foods, eating the
// ones its kind likes and refusing the others, and after three foods eaten it offers the high five.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "patients/lib_items.hpp"
#include "treatments/mini_claw.hpp"
#include "treatments/scene_template.hpp"

namespace scene_stomach {

inline constexpr double kHoldMs = 4000;  // the probe held on the belly
inline constexpr int kFoodsToEat = 3;
inline constexpr double kBellyRadius = 45;  // the probe's reach to the belly (at most)
inline constexpr double kMouthRadius = 40;  // a food this close to the mouth is tried (strictly)
inline constexpr double kGlideMs = 250;     // an eaten food into the mouth, a refused one back
inline constexpr double kEatBelowMouth = 15;
inline constexpr double kFadeMs = treatments::kMiniGameFadeMs;  // the claw crane in and out

// The eight foods of the tray, in row order, with the pet kinds that eat each.
struct FoodRow {
    std::string image;  // in the scene's folder, 62 x 54, both icon and pulled-out food
    std::vector<std::string> likes;
};
const std::vector<FoodRow>& foods_def();
bool likes(const FoodRow& row, const std::string& kind);
// The tray's rows; each row's extra carries "likes" as a list of kinds.
std::vector<lib_items::TrayItem> food_rows();

// The probe: its head at the origin, its cable running off to the right. Enabling and disabling
// leave the stage's focus alone.
class UltrasoundProbe : public treatments::DragTool {
  public:
    void create();
    void enable(bool on) override;
};
using UltrasoundProbePtr = std::shared_ptr<UltrasoundProbe>;

struct ProbeCallbacks {
    std::function<void(treatments::DragTool&)> began_callback, moved_callback, ended_callback;
};
UltrasoundProbePtr new_ultrasound_probe(ProbeCallbacks callbacks = {});

class StomachScene : public treatments::TreatmentScene {
  public:
    StomachScene();

    // Step state, read by tests.
    eng::Point belly_point;      // content
    eng::Point mouth_point;      // content
    eng::Point eat_point;        // in the front layer
    treatments::HoldCheck hold;  // the probe on the belly
    int items_eaten = 0;
    bool eating = false;        // a food glides in, the patient chews or shakes its head
    bool holding_food = false;  // from a pull-out until that food is let go
    int item_id = 0;            // foods pulled out so far

    void create_step(int step) override;
    void create_scene_particles() override;

    void create_step_1();
    void create_step_2();

    UltrasoundProbePtr probe() const { return item_as<UltrasoundProbe>("ultrasound"); }
    mini_claw::ClawGamePtr stomach_game() const { return item_as<mini_claw::ClawGame>("stomach_game"); }
    lib_items::SideMenuPtr tray() const { return item_as<lib_items::SideMenu>("side_menu"); }

  private:
    void probe_ended(UltrasoundProbe& probe);
    void open_claw_game();
    void food_pulled(eng::TouchEvent& event);
    bool feed(const std::string& key, const eng::Obj& food);
    void food_eaten(const std::string& key);
    void chewing_ended();
    void finish_test();
    void set_mouth(const std::string& m);
};

// The scene under its name for the scene manager.
void register_scene();

}  // namespace scene_stomach
