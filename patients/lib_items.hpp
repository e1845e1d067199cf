// The game kit's small screen pieces: a scene's buttons from a definition table, the treatment
// room, the invisible target the patient's eyes follow, the step icons, the progress bar that
// fills while a tool is held in place, and the tool tray that slides in at the right edge.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/widgets.hpp"
#include "frame/lib_object.hpp"

namespace toggle {
class Toggle;
}

namespace lib_items {

// What a control hands its scene's handler: every touch phase of an image button (target = the
// control, carrying `name` and field "id"), or, for a toggle that flipped, the toggle with no
// target and no phase.
struct ControlEvent {
    std::optional<eng::TouchPhase> phase;
    eng::TouchEvent touch;
    eng::Obj target;
    toggle::Toggle* toggle = nullptr;
};
using ControlHandler = std::function<bool(ControlEvent&)>;

// One control of a definition table.
struct ControlDef {
    std::string image_off, image_on;
    double width = 0, height = 0;
    double x = 0, y = 0;
    bool y_fixed = false;   // the safe-area inset is not applied to y
    std::optional<int> id;  // copied onto the control (the reception's disease index)
    bool toggle = false;    // a toggle button instead of an image button
};
using ControlTable = std::map<std::string, ControlDef>;

// The id a control carries (none: nullopt).
std::optional<int> control_id(const eng::DisplayObject& control);

class Interface : public lib_object::Object {
  public:
    // Every toggle control whose key differs from spare goes off, without its callback.
    void clear_toggle(const std::string& spare);
    eng::Obj control(const std::string& key) const;
};
using InterfacePtr = std::shared_ptr<Interface>;
// Nothing for a missing table.
InterfacePtr new_interface(const std::optional<ControlTable>& table, ControlHandler handler);

// The treatment room: the grass background and the bed, about the object's origin.
lib_object::ObjectPtr new_scene();
// An invisible full-screen rectangle that takes touches without claiming them.
std::shared_ptr<eng::RectObject> new_eyes_target();

// --- Step icons ----------------------------------------------------------------------------

struct StepDef {
    int id = 0;
    std::string name;  // what the scene's handler dispatches on ("button_thermo")
    std::string image_off, image_on;
    double width = 61, height = 62;
    double x = 0, y = 0;  // not used: the display places its icons itself
};

class StepsDisplay : public lib_object::Object {
  public:
    std::vector<StepDef> defs;
    int current_step = 0;
    int total_steps = 0;
    // To the next step; hide: the display goes away once the old icon is gone (the callback runs
    // then, and show() brings the new icon later). Past the last step nothing happens.
    void next(std::function<void()> callback = {}, bool hide = false);
    void hide(std::function<void()> callback = {});
    void show(std::function<void()> callback = {});
    eng::Obj icon(int step) const;

  private:
    void pop_in(const eng::Obj& icon, std::function<void()> callback);
    void shrink_out(const eng::Obj& icon, std::function<void()> then);
};
using StepsDisplayPtr = std::shared_ptr<StepsDisplay>;
// Nothing for a missing list.
StepsDisplayPtr new_steps_display(const std::optional<std::vector<StepDef>>& defs, ControlHandler handler);

// --- Progress bar --------------------------------------------------------------------------

struct BarSetOptions {
    bool no_transition = false;
    double time = 200;
    std::function<void()> callback;
};

class ProgressBar : public lib_object::Object {
  public:
    static constexpr double pos_min = 7, pos_max = 174;
    double value = 0;
    bool is_active = false;
    void set(double value = 0, const BarSetOptions& options = {});
    void reset();
    void stop();
    void show(bool on);
    eng::Obj fill() const;
};
using ProgressBarPtr = std::shared_ptr<ProgressBar>;
ProgressBarPtr new_progress_bar(const eng::Value& options = eng::Value());

// --- Tool tray -----------------------------------------------------------------------------

struct TrayPicture {
    std::string image;  // the icon: a full path; the pulled-out item: a file of the scene's folder
    double width = 0, height = 0;
};
struct TrayItem {
    TrayPicture menu, out_image;
    eng::Value extra;  // the scene's own fields of the row
};

struct SideMenuOptions {
    std::vector<TrayItem> items;
    double spacing = 0;
    std::optional<double> scroll_distance;
    std::function<void(const eng::Obj&icon)> began_callback, ended_callback;
    std::function<void()> button_callback;
    std::function<void(const eng::ScrollEvent&)> scroll_callback;
    std::function<void(eng::TouchEvent&)> pullout_callback;
};

class SideMenu : public lib_object::Object {
  public:
    static constexpr double hidden_offset = 90;
    SideMenuOptions options;
    bool enabled = false;
    double scroll_distance = 0;
    double top_limit = 0, bottom_limit = 0;
    std::shared_ptr<eng::ScrollView> menu;

    void show(bool on, std::function<void()> callback = {}, bool instant = false);
    void enable(bool flag) { enabled = flag; }
    bool touch(eng::TouchEvent& event);  // on every icon
    void load_items();
    eng::Obj icon(int number) const;
    const TrayItem* record(const eng::DisplayObject& icon) const;  // by the icon's "id"
    void scroll_button(bool up);
};
using SideMenuPtr = std::shared_ptr<SideMenu>;
SideMenuPtr new_side_menu(SideMenuOptions options = {});

}  // namespace lib_items
