// The fall treatment "scene_fall": tweezers pull every branch, thorn and caterpillar out of the
// pet and drop each on a plate that slides in at the right edge; a tick spray, pumped just right
// of each tick, makes it let go after five pumps; a balm tube touched to every spot of rash; a
// cotton stick rubbed over every dirt patch until it is clean; then the high five. No bar.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "patients/lib_pets.hpp"
#include "treatments/scene_template.hpp"

namespace scene_fall {

// Tweezers: the back half, the layer "grab" for the gripped item, the front half, both halves
// turning about the hinge at the tool's origin.
class Tweezers : public treatments::DragTool {
  public:
    bool opened = false;
    bool holding = false;
    void create();
    void open(bool flag);
    void grab(const lib_pets::PropPtr& prop);
    // The gripped item, handed out: it leaves the tweezers (one owner at a time).
    lib_pets::PropPtr release_item();
    lib_pets::PropPtr held() const;
    eng::Obj half(const std::string& key) const;  // "back", "front"
};

// Tick spray: a pump-up and a pump-down picture; while pumping the two swap every 250 ms and
// each pump-down calls pump_callback.
class TickSpray : public treatments::DragTool {
  public:
    bool pumping = false;
    std::optional<std::string> tgt;  // the key of the tick being sprayed
    bool remove_me = false;
    std::function<void(TickSpray&)> pump_callback;
    void create();
    void pump(bool flag);
    bool pump_down() const;  // the pump-down picture shows

  private:
    void toggle();
};

class BalmTube : public treatments::DragTool {
  public:
    bool remove_me = false;
    void create();
};

class CottonStick : public treatments::DragTool {
  public:
    void create();
    void bleed();
    double blood() const;  // the bloody picture's alpha
};

// The plate the tweezers drop things on; anchored at its right edge, standing at its show or its
// hide position.
class Plate : public lib_object::Object {
  public:
    double show_x = 0, show_y = 0, hide_x = 0, hide_y = 0;
    double pinpoint_x = -60, pinpoint_y = 20;
    bool shown = false;
    int items_cnt = 0;
    void create();
    void show(bool flag, bool instant = false, std::function<void()> callback = {});
    void pick_up(const lib_pets::PropPtr& prop, std::function<void()> callback = {});
    eng::Point point() const;  // its drop point in content coordinates
};

std::shared_ptr<Tweezers> new_tweezers();
std::shared_ptr<TickSpray> new_tick_spray();
std::shared_ptr<BalmTube> new_balm_tube();
std::shared_ptr<CottonStick> new_cotton_stick();
struct PlateParams {
    double show_x = 0, show_y = 0, hide_x = 0, hide_y = 0;
};
std::shared_ptr<Plate> new_plate(const PlateParams& params = {});

// One patient item a step treats, at its point in content coordinates when the step was made.
struct Target {
    std::string idx;
    double x = 0, y = 0;
    int cnt = 0;          // pumps (spray)
    bool balmed = false;  // touched by the balm
    bool healed = false;  // its rash has faded
};

class FallScene : public treatments::TreatmentScene {
  public:
    FallScene();

    std::vector<Target> targets;  // made anew by each step

    void create_step(int step) override;
    void remove_step(int step, std::function<void()> then) override;
    void create_scene_particles() override;

    void create_step_1();
    void create_step_2();
    void create_step_3();
    void create_step_4();
    void remove_item(const std::string& key, std::function<void()> callback = {});
    bool check_step1_win();
    bool check_step2_win();
    bool check_step3_win();
    bool check_step4_win();
    void check_balm();

  private:
    void step1_moved(Tweezers& t);
    void step1_ended(Tweezers& t);
    void step2_moved(TickSpray& s);
    void on_pump(TickSpray& s);
    void step3_moved(BalmTube& b);
    void step4_moved(CottonStick& c);
    void drop_tick(const std::string& key);
    // The patient's items a step treats, each at the content point `at` gives it (none: not one).
    void collect_targets(const std::function<std::optional<eng::Point>(const lib_object::Item&)>& at);
    // The first target within radius of the tool's working point.
    std::optional<size_t> target_under(const treatments::DragTool& tool, double radius) const;
    // Whether the scene's step is n and not being left.
    bool in_step(int n) const;
};

// The scene under its name for the scene manager.
void register_scene();

}  // namespace scene_fall
