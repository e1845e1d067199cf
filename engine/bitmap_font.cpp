/*
 * Decodes UTF-8 text and sets it as one line of glyphs cut from a sheet image. Loading turns a
 * table into a map from code point to glyph rectangle, and a text keeps its decoded code points
 * for measuring and drawing. Both walk them with the same pen steps, so the drawn line fills the
 * measured box. A change of text or size has to run the layout again.
 */
#include "engine/bitmap_font.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/render.hpp"
#include "engine/stage.hpp"

namespace eng {

std::vector<char32_t> utf8_decode(std::string_view s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte calls for, -1 for a byte that cannot
        // start a character. For C3 A9, C3 gives n = 1 and cp = 3, and A9 adds its low six bits:
        // (3 << 6) | 0x29 = 0xE9.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        // A sequence cut short by the end of the text fails here, before the loop could read past
        // it.
        bool ok = n >= 0 && i + size_t(n) < s.size();
        for (int k = 1; ok && k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are malformed too.
        static const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
        // ok is tested first because n may be -1, which must not index least. C0 80 decodes to 0
        // and is refused, since two bytes must give at least 0x80.
        if (ok && (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a good character right after a broken lead byte is
            // still read: E2 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(n) + 1;
    }
    return out;
}

const Glyph* BitmapFont::glyph(char32_t c) const {
    auto it = glyphs.find(c);
    if (it == glyphs.end()) it = glyphs.find(U'?');
    return it == glyphs.end() ? nullptr : &it->second;
}

std::shared_ptr<BitmapFont> new_bitmap_font(std::string_view image, const Value& table) {
    std::string path = stage().resolve_image(image);
    if (path.empty()) return nullptr;
    auto [pw, ph] = stage().image_size(path);
    if (pw <= 0 || ph <= 0) return nullptr;
    auto f = std::make_shared<BitmapFont>();
    f->image = std::string(image);
    f->resolved = path;
    f->pin = stage().pin_image(path);
    // A sheet found as the "-hd" twin of the named file has twice the pixels of its content size,
    // so 1024 pixels count as 512 unless the table gives the sheet's size.
    bool auto_hd = path.find("-hd.") != std::string::npos && image.find("-hd.") == std::string_view::npos;
    f->content_w = table.get("sheetWidth").as_number(pw * (auto_hd ? 0.5 : 1.0));
    f->content_h = table.get("sheetHeight").as_number(ph * (auto_hd ? 0.5 : 1.0));
    f->line_height = table.get("lineHeight").as_number(0);
    f->size = table.get("size").as_number(f->line_height);
    for (const Value& c : table.get("chars").items()) {
        Glyph g{c.get("x").as_number(),
                c.get("y").as_number(),
                c.get("width").as_number(),
                c.get("height").as_number(),
                c.get("xoffset").as_number(),
                c.get("yoffset").as_number(),
                c.get("xadvance").as_number(c.get("width").as_number())};
        f->glyphs[char32_t(c.get("id").as_number())] = g;
        // The line grows to hold the lowest glyph: with lineHeight 20, a glyph 18 high at yoffset
        // 6 makes it 24.
        f->line_height = std::max(f->line_height, g.yoffset + g.height);
    }
    if (f->size <= 0) f->size = f->line_height;
    return f;
}

BitmapText::BitmapText(std::shared_ptr<BitmapFont> font, std::string text, double size)
    : font_(std::move(font)), text_(std::move(text)), size_(size) {
    if (size_ <= 0 && font_) size_ = font_->size;
    layout();
}

// Advances are summed in the font's own units and scaled once at the end. With a font of size 20
// and a text of size 30, k is 1.5, and advances of 10 and 12 give a width of 33.
void BitmapText::layout() {
    chars_ = utf8_decode(text_);
    w_ = h_ = 0;
    if (!font_ || font_->size <= 0) return;
    double k = size_ / font_->size, pen = 0;
    for (char32_t c : chars_)
        if (const Glyph* g = font_->glyph(c)) pen += g->xadvance;
    w_ = pen * k;
    h_ = font_->line_height * k;
}

void BitmapText::set_text(std::string_view t) {
    if (t == text_) return;
    text_ = std::string(t);
    layout();
}

void BitmapText::set_size(double s) {
    if (s <= 0 || s == size_) return;
    size_ = s;
    layout();
}

void BitmapText::describe(Value& out) const {
    out.set("text", text_);
    out.set("size", size_);
}

void BitmapText::draw(Renderer& r, const Affine& m, float alpha) const {
    if (!font_ || font_->size <= 0 || font_->content_w <= 0 || font_->content_h <= 0) return;
    SDL_Texture* t = r.texture_for(font_->resolved);
    if (!t) return;
    Bounds box = local_box();
    // The pen starts at the box's left edge, which carries the anchor: a width of 33 with anchorX
    // 0.5 starts at -16.5.
    double k = size_ / font_->size, pen = box.xMin;
    for (char32_t c : chars_) {
        const Glyph* g = font_->glyph(c);
        if (!g) continue;
        // A glyph without area, such as a space, draws nothing but still moves the pen below.
        if (g->width > 0 && g->height > 0) {
            Bounds gb;
            gb.add(Point{pen + g->xoffset * k, box.yMin + g->yoffset * k});
            gb.add(Point{pen + (g->xoffset + g->width) * k, box.yMin + (g->yoffset + g->height) * k});
            const float uv[4] = {float(g->x / font_->content_w), float(g->y / font_->content_h),
                                 float((g->x + g->width) / font_->content_w),
                                 float((g->y + g->height) / font_->content_h)};
            r.draw_texture(t, m, gb, uv, fill, alpha, blendMode);
        }
        pen += g->xadvance * k;
    }
}

std::shared_ptr<BitmapText> new_bitmap_text(std::shared_ptr<BitmapFont> font, std::string_view text, double x, double y,
                                            double size, Group* parent) {
    if (!font) return nullptr;
    auto t = std::make_shared<BitmapText>(std::move(font), std::string(text), size);
    t->x = x;
    t->y = y;
    place(t, parent);
    return t;
}

}  // namespace eng
