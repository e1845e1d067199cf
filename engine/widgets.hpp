// Widgets: image buttons, plain labelled buttons for the debug panels, and a vertical scroll view
// that a child can hand a touch to.
//
// Buttons take the touch focus on "began" and keep it until "ended" or "cancelled"; they show
// their pressed look while the finger is on them, call on_press at "began", on_release at an
// "ended" inside the button (not outside, not at "cancelled") and on_event at every phase. A
// disabled button ignores new touches and lets them go on to what lies below; one disabled while
// held still ends its touch (look and focus) but calls nothing more.
//
// The scroll view is a clipping container of the given size with no background, scroll bar or
// bounce. Its content is a group whose coordinates start at the view's top-left corner; the scroll
// position is that group's y: 0 at the top, negative when scrolled down, never past the ends. A
// touch that begins on the view (or on a child that does not take it) drags the content. A child
// that takes its touches itself hands one over with take_focus(event) once the finger has gone as
// far as the child wants: the child then gets one "cancelled" for that touch (so it lets go of its
// look and focus), the view takes the focus and drags from where the finger is now, without a jump.
// While vertical scrolling is locked the view still takes touches but the content stays.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/display.hpp"

namespace eng {

class TextObject;

struct ButtonEvent {
    TouchPhase phase = TouchPhase::Began;
    TouchEvent touch;
    bool inside = true;  // whether the finger is on the button
};
using ButtonHandler = std::function<void(const ButtonEvent&)>;

class Button : public Group {
  public:
    bool enabled = true;
    ButtonHandler on_press, on_release, on_event;
    bool pressed() const { return held_ && inside_; }
    // Whether a content point lies on the button's face.
    bool contains(double x, double y) const;
    void hook();  // adds the touch listener; the makers call it once

  protected:
    virtual void show_pressed(bool on) = 0;
    virtual const DisplayObject* face() const = 0;

  private:
    bool touch(TouchEvent& e);
    bool held_ = false, inside_ = false;
    int touch_id_ = 1;
};

class ImageButton : public Button {
  public:
    std::shared_ptr<ImageObject> normal, over;  // over is null when it has no pressed picture

  protected:
    void show_pressed(bool on) override;
    const DisplayObject* face() const override { return normal.get(); }
};

struct ImageButtonOptions {
    std::string default_file, over_file;  // the pressed picture may be left out
    double width = 0, height = 0;         // 0: the picture's own size
    double x = 0, y = 0;
    std::string name;
    ButtonHandler on_press, on_release, on_event;
};
std::shared_ptr<ImageButton> new_image_button(const ImageButtonOptions& o, Group* parent = nullptr);

// The debug panels' plain button: a rounded rectangle with a centred label.
class LabelButton : public Button {
  public:
    std::shared_ptr<RectObject> face_rect;
    std::shared_ptr<TextObject> label;  // null when no font could be read
    Color fill_normal{0.95f, 0.95f, 0.95f, 1}, fill_pressed{0.62f, 0.78f, 0.95f, 1};

  protected:
    void show_pressed(bool on) override;
    const DisplayObject* face() const override { return face_rect.get(); }
};

struct ButtonOptions {
    std::string label;
    double width = 150, height = 30;
    double font_size = 12;
    std::string font;     // "" = the system font
    double x = 0, y = 0;  // the centre
    std::string name;
    ButtonHandler on_press, on_release, on_event;
};
std::shared_ptr<LabelButton> new_button(const ButtonOptions& o, Group* parent = nullptr);

struct ScrollEvent {
    TouchPhase phase = TouchPhase::Began;  // began, moved, ended
    double x = 0, y = 0, xStart = 0, yStart = 0;
    double content_y = 0;
};

class ScrollView : public Container {
  public:
    ScrollView(double w, double h);

    // The group that scrolls; put the list into it.
    const GroupPtr& content() const { return content_; }

    // The scrolled area's height: the larger of the one set and the bottom of what the content holds.
    void set_scroll_height(double h) { scroll_height_ = h; }
    double content_height() const;

    double content_y() const;                 // the scroll position
    void scroll_to(double y, double ms = 0);  // clamped to the ends; ms > 0 eases there
    void set_locked(bool locked) { locked_ = locked; }
    bool locked() const { return locked_; }
    bool dragging() const { return dragging_; }

    // Hands the running touch of event (which began on a child) over to the view.
    void take_focus(const TouchEvent& event);

    std::function<void(const ScrollEvent&)> listener;

    Affine child_offset() const override;

    void hook();  // content, touch catcher and listener; new_scroll_view calls it once

  private:
    GroupPtr content_;
    std::shared_ptr<RectObject> catcher_;  // invisible; takes touches on the empty parts
    double scroll_height_ = 0;
    bool locked_ = false, dragging_ = false;
    double anchor_y_ = 0, start_y_ = 0;
    int touch_id_ = 1;
    bool touch(TouchEvent& e);
    void begin_drag(const TouchEvent& e);
    void emit(TouchPhase phase, const TouchEvent& e);
    double lowest() const;  // the most negative position
};

// A scroll view of w x h centred at (x, y) (its anchors as any container's).
std::shared_ptr<ScrollView> new_scroll_view(double x, double y, double w, double h, Group* parent = nullptr);

}  // namespace eng
