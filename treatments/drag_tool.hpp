// What a treatment step hands the player: tools that slide in and away (ToolObject), tools dragged
// by one finger with their working point and margins (DragTool), and the hold-for-time check of a
// dragged tool over a spot (HoldCheck). They know nothing of the scene: the scene slides them in
// and out and hears their callbacks.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/display.hpp"
#include "frame/lib_object.hpp"
#include "patients/lib_game.hpp"
#include "patients/lib_items.hpp"

namespace treatments {

// The screen's edges and sizes in content coordinates, read when a scene is made.
struct ScreenEdges {
    double L = 0, R = 0, T = 0, B = 0;  // visible left, right, top, bottom
    double cx = 0, cy = 0;              // content centre
    double W = 0, H = 0;                // visible width and height
};
ScreenEdges screen_edges();

// Anything a step slides in and takes away again. `leaving` is set when its exit starts: from then
// on it takes no touches, hints pass it by and enable(true) is refused.
class ToolObject : public lib_object::Object, public lib_game::Tool {
  public:
    bool enabled = false;
    bool leaving = false;
    bool tool_enabled() const override { return enabled && !leaving; }
    virtual void enable(bool flag) { enabled = flag && !leaving; }
    // How far right of the edge its entry starts: the width of what it shows (a tool can hold
    // hidden parts wider than itself).
    virtual double entry_width() const { return view->content_bounds().width(); }
};
using ToolPtr = std::shared_ptr<ToolObject>;

// A tool dragged by one finger. The grab keeps the finger's offset; the position is clamped to
// the screen's edges less the margins; the working point is tested against targets.
class DragTool : public ToolObject {
  public:
    struct Margins {
        double left = 0, right = 0, top = 0, bottom = 0;
    };
    std::function<void(DragTool&)> began_callback, moved_callback, ended_callback;
    double pinpoint_x = 0, pinpoint_y = 0;  // working point in the tool's own coordinates
    Margins margins;
    bool is_focus = false;  // holds the touch (the view's isFocus says the same)
    double x_start = 0, y_start = 0;
    int touch_id = 0;  // the finger that holds it

    bool touch(eng::TouchEvent& event);
    void enable(bool flag) override;
    eng::Point point() const;  // the working point in content coordinates
    // Distance from the working point to target: strictly below radius, or at most with `inclusive`.
    bool within(eng::Point target, double radius, bool inclusive = false) const;

  private:
    eng::TouchListenerId listener_ = 0;
};
using DragToolPtr = std::shared_ptr<DragTool>;

// The hold-for-time check of a tool over a spot: the tool's countdown, the running and done flags
// and the bar that fills exactly over the hold. The scene calls moved() and ended() from its
// tool's callbacks; on completion the tool is disabled, the bar hidden and emptied, and then
// `completion` runs.
class HoldCheck {
  public:
    std::weak_ptr<DragTool> tool;
    eng::Point spot;
    double radius = 0;
    double hold_ms = 0;
    bool inclusive = false;
    bool keep_on_lift = false;       // the countdown survives a lift while the point is still on the spot
    std::string entry_sound;         // played on the tool's channel at each entry onto the spot ("" none)
    std::function<void()> on_spot;   // at every move on the spot, before an entry's sound and bar
    std::function<void()> on_entry;  // at each entry onto the spot, after its sound
    std::string log_tag;             // the countdown's start and stop go to the debug log under it
    std::function<void()> completion;
    lib_items::ProgressBarPtr bar;
    bool running = false;
    bool done = false;

    void start_countdown(bool on);
    bool counting() const;
    void moved();
    void ended();
};

}  // namespace treatments
