// The fever treatment "scene_fever": a thermometer in the mouth with a gauge that shows the high
// reading, an ice pack on the forehead that cools the glow and the gauge, eye drops for both red
// eyes (three counted drops each, on the progress bar), and a syrup chosen from a shelf and fed
// from a spoon; then the high five.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "treatments/scene_template.hpp"

namespace scene_fever {

struct SyrupRow {
    std::string bottle;
    double width = 66, height = 117;
    double x = 0, y = 0;  // from the shelf's centre
    std::string spoon;    // the full spoon's picture
};
const std::vector<SyrupRow>& syrups_def();

class Thermometer : public treatments::DragTool {
  public:
    enum class Mode { Normal, Inserted };  // in the hand, or under the tongue showing its reading
    Mode mode = Mode::Normal;
    void create();
    void set_mode(Mode m);
};

class IcePack : public treatments::DragTool {
  public:
    void create();
};

class EyeDrops : public treatments::DragTool {
  public:
    bool is_pouring = false;
    std::optional<int> tgt;  // 1 or 2
    std::function<void()> drop_callback;
    void create();
    void pour(bool on, std::function<void()> callback = {});
    void start_dropping();
    void cancel_dropping();
    void drop();
    eng::Obj bottle() const;
    eng::Obj drop_image() const;
};

class Spoon : public treatments::DragTool {
  public:
    int id = 1;
    bool is_full = false;
    bool is_drinking = false;
    void create();
    void drink(bool on, std::function<void()> callback = {});
    void set_full(bool on);
    eng::Obj full() const;
};

class TemperatureGauge : public lib_object::Object {
  public:
    static constexpr double kStart = 219;  // the column's y at the lowest reading
    void create();
    void measure(std::function<void()> callback = {});
    void drop_temperature(double ms, std::function<void()> callback = {});
    eng::Obj column() const;
};

class SyrupShelf : public treatments::ToolObject {
  public:
    std::function<void(int id)> callback;
    void create();
    bool bottle_touch(const eng::Obj& bottle, eng::TouchEvent& event);
};

std::shared_ptr<Thermometer> new_thermometer();
std::shared_ptr<IcePack> new_ice_pack();
std::shared_ptr<EyeDrops> new_eye_drops();
std::shared_ptr<Spoon> new_spoon(int id);
std::shared_ptr<TemperatureGauge> new_temperature_gauge();
std::shared_ptr<SyrupShelf> new_syrup_shelf(std::function<void(int)> callback);

struct EyeTarget {
    std::string name;
    double x = 0, y = 0;
    int progress = 0;
    bool sound_played = false;
};

class FeverScene : public treatments::TreatmentScene {
  public:
    FeverScene();

    // Step state, read by tests.
    eng::Point mouth_point, forehead_point, spoon_point;
    std::vector<EyeTarget> eye_targets;
    double drops_progress = 0;

    void create_step(int step) override;
    void remove_step(int step, std::function<void()> then) override;
    bool next_hides_display(int step_left) override { return step_left == 3; }
    void before_back() override;

    void create_step_1();
    void create_step_2();
    void create_step_3();
    void create_step_4();
    void measure_temp(std::function<void()> callback);
    void remove_scale();
    void remove_thermomether(std::function<void()> callback);
    void remove_icepack(std::function<void()> callback);
    void remove_eyedrops(std::function<void()> callback);
    void remove_syrup_shelf(std::function<void()> callback);
    void remove_spoon(std::function<void()> callback);
    void make_spoon(int id);

  private:
    void set_mouth(const std::string& m, bool silent = false);
    void on_drop(EyeDrops& tool);
    eng::Point pet_point(const std::string& part, bool group, eng::Point local) const;
};

// The scene under its name for the scene manager.
void register_scene();

}  // namespace scene_fever
