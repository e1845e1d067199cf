// Text objects drawn with SDL2_ttf. Sizes are in content units and measured once at a fine
// reference size, so a text's width, height and line breaks are the same on every screen; the
// picture is rendered at the pixel scale it is shown at, so it stays sharp, and cached per text,
// font, size and scale (colour is a tint, so recolouring renders nothing).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"

namespace eng {

// The font names the game asks for, besides its own font files.
inline constexpr std::string_view kSystemFont = "system";
inline constexpr std::string_view kSystemFontBold = "system-bold";

// The font file for a name: the table of known names first (the system fonts,
// "FredokaOne-Regular", "OpenSans-Bold", with or without ".ttf"), looked for in the resource
// root's "fonts" folder, then the resource root, then the Debian font packages; any other name
// is a file under the resource root or an absolute path. Unknown names give the system font.
std::string font_file(std::string_view name);

class TextObject : public DisplayObject {
  public:
    TextObject(std::string text, std::string font, double size, double wrap_width, std::string align);
    Kind kind() const override { return Kind::Text; }

    const std::string& text() const { return text_; }
    const std::string& font() const { return font_; }
    double size() const { return size_; }
    double wrap_width() const { return wrap_; }          // 0: one line per line break
    const std::string& align() const { return align_; }  // "left", "center" or "right"
    void set_text(std::string_view t);
    void set_font(std::string_view name);
    void set_size(double size);
    void set_wrap_width(double w);
    void set_align(std::string_view a);
    void set_fill_color(Color c) { fill = c; }

    // Measured: the widest line (or the wrap width), and the lines' height.
    double width() const override { return w_; }
    double height() const override { return h_; }
    void set_width(double) override {}
    void set_height(double) override {}
    const std::vector<std::string>& lines() const { return lines_; }

    bool get_number(std::string_view field, double& out) const override;
    bool set_number(std::string_view field, double v) override;
    void describe(Value& out) const override;
    void draw(Renderer& r, const Affine& m, float alpha) const override;

  private:
    std::string text_, font_, font_path_, align_;
    double size_, wrap_;
    std::vector<std::string> lines_;
    std::vector<double> line_w_;
    double line_skip_ = 0;
    void layout();
};

// A text at (x, y) (its anchor point; the centre by default). align places the lines inside the
// text's box; wrap_width 0 keeps each line whole.
std::shared_ptr<TextObject> new_text(std::string_view text, double x, double y, std::string_view font = kSystemFont,
                                     double size = 14, double wrap_width = 0, std::string_view align = "left",
                                     Group* parent = nullptr);

// Text measured without an object: width and height in content units.
Point measure_text(std::string_view text, std::string_view font, double size, double wrap_width = 0);

}  // namespace eng
