// Two stand-alone widgets for trying things out on screen: a two-picture push button with an
// outlined caption, and a text label placed in a box.
//
// Colours are display colours, 0..1 a channel; the display shows anything above 1 as 1, so the
// scripts' habit of writing 255 for "full" means the same as 1 here.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/text.hpp"
#include "engine/value.hpp"

namespace ui {

struct ButtonOptions {
    std::string defaultSrc;             // required
    double defaultX = 0, defaultY = 0;  // 0: the picture's own size
    std::string overSrc;
    double overX = 0, overY = 0;
    std::optional<std::string> text;
    double size = 20;
    std::string font = std::string(eng::kSystemFontBold);
    eng::Color textColor{255, 255, 255, 255};
    double offset = 0;
    std::optional<eng::Value> outline;  // absent: a black outline; any value leaves it out
    // Each answers the touch (true: consumed).
    std::function<bool(eng::TouchEvent&)> onPress, onRelease;
    std::function<bool(const eng::Value&)> onEvent;  // {phase = "press"|"release", id}
    bool multiClick = false;
    double x = 0, y = 0;
    eng::Value id;
};

class Button : public eng::Group {
  public:
    void setText(const std::string& text);
    std::shared_ptr<eng::ImageObject> defaultImage, overImage;
    std::vector<std::shared_ptr<eng::TextObject>> caption;  // shadow, outline copies, text (top)
    bool isFocus = false;
    ButtonOptions options;
    eng::TouchListenerId listener = 0;
};
// The button, or null without defaultSrc (or when its picture cannot be read).
std::shared_ptr<Button> newButton(ButtonOptions options, eng::Group* parent = nullptr);

struct LabelOptions {
    std::optional<std::vector<double>> bounds;  // left, top, width, height
    std::optional<std::string> text;
    double size = 20;
    std::string font = std::string(eng::kSystemFontBold);
    eng::Color textColor{255, 255, 255, 255};
    std::string align = "center";
};

class Label : public eng::Group {
  public:
    // Only on a label made with bounds (a plain group has no methods).
    void setText(const std::optional<std::string>& text);
    void setFillColor(std::optional<double> r, std::optional<double> g, std::optional<double> b,
                      std::optional<double> a);
    std::shared_ptr<eng::TextObject> labelText;
    std::vector<double> bounds;
    std::string align;
    void place_across();  // the text across the box by align
};
// Without bounds an empty group; null with bounds but no text.
std::shared_ptr<Label> newLabel(LabelOptions options, eng::Group* parent = nullptr);

// The display colour for the widgets' channels: each channel held to 0..1.
eng::Color display_color(eng::Color c);

}  // namespace ui
