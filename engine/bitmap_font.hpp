// Bitmap fonts: a glyph sheet image and a table of glyph rectangles; texts in them take UTF-8 and
// a tint (the object's fill colour).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"
#include "engine/value.hpp"

namespace eng {

// Code points of UTF-8 text; a malformed byte stands for U+FFFD.
std::vector<char32_t> utf8_decode(std::string_view s);

struct Glyph {
    double x = 0, y = 0, width = 0, height = 0;  // on the sheet, in the sheet's content size
    double xoffset = 0, yoffset = 0;             // from the pen position and the line's top
    double xadvance = 0;                         // pen step
};

struct BitmapFont {
    std::string image, resolved;
    std::shared_ptr<const void> pin;      // keeps the sheet's texture while the font lives
    double content_w = 0, content_h = 0;  // the sheet's content size the glyphs are given in
    double size = 0;                      // the size the glyphs were drawn at
    double line_height = 0;
    std::map<char32_t, Glyph> glyphs;
    const Glyph* glyph(char32_t c) const;  // the glyph, else "?", else nothing
};

// The table: {size, lineHeight, [sheetWidth, sheetHeight,] chars = list of {id (code point), x, y,
// width, height, xoffset, yoffset, xadvance}}. nullptr when the image cannot be read.
std::shared_ptr<BitmapFont> new_bitmap_font(std::string_view image, const Value& table);

class BitmapText : public DisplayObject {
  public:
    BitmapText(std::shared_ptr<BitmapFont> font, std::string text, double size);
    Kind kind() const override { return Kind::Text; }
    const std::string& text() const { return text_; }
    void set_text(std::string_view t);
    double size() const { return size_; }
    void set_size(double s);
    double width() const override { return w_; }
    double height() const override { return h_; }
    void set_width(double) override {}
    void set_height(double) override {}
    void describe(Value& out) const override;
    void draw(Renderer& r, const Affine& m, float alpha) const override;

  private:
    std::shared_ptr<BitmapFont> font_;
    std::string text_;
    double size_;
    std::vector<char32_t> chars_;
    void layout();
};

// A bitmap-font text at (x, y), size in content units (0: the font's own size).
std::shared_ptr<BitmapText> new_bitmap_text(std::shared_ptr<BitmapFont> font, std::string_view text, double x, double y,
                                            double size = 0, Group* parent = nullptr);

}  // namespace eng
