/*
 * Turns strings into measured lines, and those into cached pictures. A font name resolves to a
 * file, the file is opened at a point size, and measure breaks and sizes the text in content
 * units. TextObject keeps that result and works it out again when text, font, size or wrap width
 * changes. Drawing renders the kept lines at the pixel scale needed without breaking them anew,
 * finds earlier pictures by key in the renderer, and records each use so that old ones can be
 * dropped.
 */
#include "engine/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render.hpp"
#include "engine/files.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace eng {

namespace {

bool is_file(const std::string& p) {
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct FontEntry {
    std::string_view name;
    std::string_view file;      // in the resource root's fonts folder (the art build copies them)
    std::string_view fallback;  // from the Debian font packages
};

// The one table of font names the game asks for.
constexpr FontEntry kFonts[] = {
    {kSystemFont, "DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {kSystemFontBold, "DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"FredokaOne-Regular", "FredokaOne-Regular.ttf", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"},
    {"OpenSans-Bold", "OpenSans-Bold.ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf"},
};

std::string resource_root() {
    // Text can be measured before the stage exists, so the runtime and its stage are tested before
    // stage() is called.
    if (Runtime::exists() && rt().stage) return stage().resource_root();
    return default_resource_root();
}

std::string find_entry(const FontEntry& e) {
    std::string root = resource_root();
    for (std::string p :
         {root + "/fonts/" + std::string(e.file), root + "/" + std::string(e.file), std::string(e.fallback)})
        if (is_file(p)) return p;
    return "";
}

// Fonts stay open for the run: there are a handful of files at a handful of sizes.
TTF_Font* open_font(const std::string& path, int ptsize) {
    static std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    if (path.empty() || ptsize <= 0) return nullptr;
    auto key = std::pair{path, ptsize};
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    // A failed start of SDL_ttf returns before anything is stored, so a later call tries again. A
    // font that fails to open is stored as nullptr and is not retried.
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    TTF_Font* f = TTF_OpenFont(path.c_str(), ptsize);
    fonts[key] = f;
    return f;
}

// Layout is measured at four times the content size, for widths that do not jump with hinting.
constexpr double kMeasure = 4;

double text_px(TTF_Font* f, const std::string& s) {
    if (s.empty() || !f) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

size_t next_char(const std::string& s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    // Steps over UTF-8 continuation bytes, so a cut never splits a character: from the start of a
    // two-byte letter, 0 becomes 2. It moves at least one byte, which keeps the callers' loops
    // going.
    return i;
}

// Greedy breaking at blanks; a word wider than the line is cut between characters.
void wrap_paragraph(TTF_Font* f, const std::string& para, double max_px, std::vector<std::string>& out) {
    std::vector<std::string> words;
    size_t start = 0;
    // The <= gives an empty paragraph one empty word, and so one empty line. Double blanks give
    // empty words, which joining turns back into blanks.
    while (start <= para.size()) {
        size_t sp = para.find(' ', start);
        if (sp == std::string::npos) sp = para.size();
        words.push_back(para.substr(start, sp - start));
        start = sp + 1;
    }
    std::string line;
    bool has = false;
    for (auto& w : words) {
        std::string cand = has ? line + " " + w : w;
        // The first word is taken whatever its width; the loop below cuts it if needed.
        if (!has || text_px(f, cand) <= max_px) {
            line = cand;
            has = true;
        } else {
            out.push_back(line);
            line = w;
        }
        // The line is a single long word: cut it down to pieces that fit.
        while (text_px(f, line) > max_px && line.find(' ') == std::string::npos) {
            // The cut starts after one whole character, so a piece is never empty even when that
            // character alone is too wide. With 8 px characters and a 30 px limit, pieces hold
            // three: 24 fits, 32 does not.
            size_t cut = next_char(line, 0);
            for (size_t i = cut; i < line.size(); i = next_char(line, i)) {
                if (text_px(f, line.substr(0, next_char(line, i))) > max_px) break;
                cut = next_char(line, i);
            }
            // A single character wider than the line cannot be cut further; without this stop the
            // loop would go on with an empty line.
            if (cut >= line.size()) break;
            out.push_back(line.substr(0, cut));
            line = line.substr(cut);
        }
    }
    // What is left of a cut word stays open in line, so following words may still join it; the
    // final rest is added here.
    out.push_back(line);
}

struct Layout {
    std::vector<std::string> lines;
    std::vector<double> widths;  // content units
    double width = 0, height = 0, line_skip = 0;
};

Layout measure(const std::string& text, const std::string& path, double size, double wrap) {
    Layout l;
    // Rounding works in quarter units of size: 14 opens the font at 56 points, and so does 14.1.
    TTF_Font* f = open_font(path, int(std::lround(size * kMeasure)));
    std::vector<std::string> paras;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        paras.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    for (auto& p : paras) {
        // Without a font there are no widths to break by, so paragraphs stay whole and the
        // measured line widths are 0.
        if (wrap > 0 && f)
            wrap_paragraph(f, p, wrap * kMeasure, l.lines);
        else
            l.lines.push_back(p);
    }
    double widest = 0;
    for (auto& s : l.lines) {
        l.widths.push_back(text_px(f, s) / kMeasure);
        widest = std::max(widest, l.widths.back());
    }
    if (f) {
        l.line_skip = TTF_FontLineSkip(f) / kMeasure;
        // Skips lie between lines, and the last line adds its own font height: three lines with
        // skip 20 and height 18 give 2 * 20 + 18 = 58.
        l.height = (double(l.lines.size()) - 1) * l.line_skip + TTF_FontHeight(f) / kMeasure;
    }
    // A wrapped text is as wide as its wrap width even when its lines are shorter, which gives the
    // alignment a fixed box.
    l.width = wrap > 0 ? wrap : widest;
    return l;
}

double pixel_scale(const Affine& m) {
    // The lengths of the transformed x and y unit vectors, so rotation does not count. A stretch
    // of 2 by 3 gives 3, sharp enough for the larger direction.
    return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// Text textures in use per renderer; the least recently drawn go when there are too many
// (a counter that changes every frame would otherwise keep every picture it ever showed).
struct TextTextures {
    std::map<std::string, uint64_t> last_use;
    uint64_t clock = 0;
};
TextTextures& text_textures(const Renderer& r) {
    static std::map<uint64_t, TextTextures> all;
    return all[r.id()];
}
constexpr size_t kMaxTextTextures = 256;

void note_use(Renderer& r, const std::string& key) {
    TextTextures& tt = text_textures(r);
    tt.last_use[key] = ++tt.clock;
    if (tt.last_use.size() <= kMaxTextTextures) return;
    std::vector<std::pair<uint64_t, std::string>> by_age;
    for (auto& [k, t] : tt.last_use) by_age.push_back({t, k});
    std::sort(by_age.begin(), by_age.end());
    // Dropping a third at once spares a sort at each new text: 257 entries lose 85 and keep 172.
    // The key just noted has the highest clock and so survives, which draw needs because it uses
    // that texture afterwards.
    for (size_t i = 0; i < by_age.size() / 3; ++i) {
        r.forget_texture(by_age[i].second);
        tt.last_use.erase(by_age[i].second);
    }
}

}  // namespace

std::string font_file(std::string_view name) {
    std::string n(name);
    if (n.empty()) n = kSystemFont;
    // The length test leaves a bare ".ttf" as it is, so the stem is never empty.
    std::string stem = n.size() > 4 && n.ends_with(".ttf") ? n.substr(0, n.size() - 4) : n;
    for (const auto& e : kFonts)
        if (stem == e.name) return find_entry(e);
    if (n[0] == '/' && is_file(n)) return n;
    std::string root = resource_root();
    for (std::string p : {root + "/" + n, root + "/fonts/" + n, root + "/" + n + ".ttf", root + "/fonts/" + n + ".ttf"})
        if (is_file(p)) return p;
    // The first row of kFonts must stay the system font, since it is the last resort for unknown
    // names. The answer can still be empty, and open_font then gives nullptr.
    return find_entry(kFonts[0]);
}

// ---------------------------------------------------------------------------------------------

TextObject::TextObject(std::string text, std::string font, double size, double wrap_width, std::string align)
    : text_(std::move(text)), font_(std::move(font)), align_(std::move(align)), size_(size), wrap_(wrap_width) {
    font_path_ = font_file(font_);
    layout();
}

void TextObject::layout() {
    // Must run after a change to any of these four inputs, or lines_ and the box no longer match
    // what draw renders.
    Layout l = measure(text_, font_path_, size_, wrap_);
    lines_ = std::move(l.lines);
    line_w_ = std::move(l.widths);
    line_skip_ = l.line_skip;
    w_ = l.width;
    h_ = l.height;
}

void TextObject::set_text(std::string_view t) {
    if (t == text_) return;
    text_ = std::string(t);
    layout();
}

void TextObject::set_font(std::string_view name) {
    if (name == font_) return;
    font_ = std::string(name);
    font_path_ = font_file(font_);
    layout();
}

void TextObject::set_size(double s) {
    // Sizes of zero or less are ignored, and the text keeps its last good size.
    if (s == size_ || s <= 0) return;
    size_ = s;
    layout();
}

void TextObject::set_wrap_width(double w) {
    if (w == wrap_) return;
    wrap_ = std::max(0.0, w);
    layout();
}

// No new layout: alignment moves lines inside the box but changes neither breaks nor widths. The
// texture key holds it, so draw picks another picture.
void TextObject::set_align(std::string_view a) { align_ = std::string(a); }

bool TextObject::get_number(std::string_view f, double& out) const {
    if (f == "size") {
        out = size_;
        return true;
    }
    return DisplayObject::get_number(f, out);
}

bool TextObject::set_number(std::string_view f, double v) {
    if (f == "size") {
        set_size(v);
        return true;
    }
    return DisplayObject::set_number(f, v);
}

void TextObject::describe(Value& out) const {
    out.set("text", text_);
    out.set("font", font_);
    out.set("size", size_);
}

void TextObject::draw(Renderer& r, const Affine& m, float alpha) const {
    if (text_.empty()) return;
    double s = pixel_scale(m);
    // Written this way round, the test also turns away a NaN scale.
    if (!(s > 0)) return;
    // Rendered at the stage's scale times a power of two at or above the object's own, so a
    // bouncing caption renders once or twice rather than every frame.
    double base = stage().metrics().scale;
    // With a stage scale of 2 and an object at 1.5, s / base is 1.5, which rounds up to q = 2 and
    // sq = 4, so size 14 renders at 56. The 1e-3 keeps a ratio a hair above 1 from jumping to 2.
    double q = std::clamp(std::exp2(std::ceil(std::log2(s / base) - 1e-3)), 0.125, 8.0);
    double sq = base * q;
    int p = std::max(1, int(std::lround(size_ * sq)));
    TTF_Font* f = open_font(font_path_, p);
    if (!f) return;

    int line_px = int(std::lround(line_skip_ * sq));
    std::vector<int> px_w;
    int W = int(std::ceil(w_ * sq)), H = 0;
    for (auto& l : lines_) {
        px_w.push_back(int(std::ceil(text_px(f, l))));
        // Glyph widths at this size need not match the measured ones exactly, so the picture grows
        // to its widest line instead of clipping it.
        W = std::max(W, px_w.back());
    }
    H = std::max(int(std::ceil(h_ * sq)), int(lines_.size() - 1) * line_px + TTF_FontHeight(f));
    if (W <= 0 || H <= 0) return;

    // Whatever changes the pixels belongs in the key; the fill colour is left out because it is
    // applied as a tint when drawing. The text comes last, so a bar inside it cannot be taken for
    // a separator.
    std::string key = "text:" + font_path_ + "|" + std::to_string(p) + "|" + std::to_string(W) + "|" + align_ + "|" +
                      std::to_string(line_px) + "|" + text_;
    SDL_Texture* t = r.find_texture(key);
    if (!t) {
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surf) return;
        // Transparent but white, so scaled drawing does not blend black into the glyph edges.
        SDL_FillRect(surf, nullptr, 0x00ffffffu);
        for (size_t i = 0; i < lines_.size(); ++i) {
            // An empty line has nothing to render but keeps its row, since the row comes from i.
            if (lines_[i].empty()) continue;
            SDL_Surface* ls = TTF_RenderUTF8_Blended(f, lines_[i].c_str(), SDL_Color{255, 255, 255, 255});
            if (!ls) continue;
            int x = align_ == "right" ? W - ls->w : align_ == "center" ? (W - ls->w) / 2 : 0;
            SDL_Rect dst{x, int(i) * line_px, ls->w, ls->h};
            // Copies the glyph pixels with their alpha unchanged instead of mixing them with the
            // background.
            SDL_SetSurfaceBlendMode(ls, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(ls, nullptr, surf, &dst);
            SDL_FreeSurface(ls);
        }
        t = r.texture_from_surface(key, surf);
        SDL_FreeSurface(surf);
        if (!t) return;
    }
    // Noted for found textures as well as new ones; otherwise a caption on show all the time would
    // count as the oldest.
    note_use(r, key);

    // The picture is W x H pixels at scale sq; it keeps the measured box's edge that the
    // alignment holds (left, right or the middle) and its top.
    Bounds box = local_box();
    double bw = W / sq, bh = H / sq;
    // The picture may be slightly wider than the box because W is rounded up. For a box from -50
    // to 50 and bw 102, x0 is -50 for left, -51 for center and -52 for right.
    double x0 = align_ == "right" ? box.xMax - bw : align_ == "center" ? (box.xMin + box.xMax - bw) / 2 : box.xMin;
    Bounds pic;
    pic.add(Point{x0, box.yMin});
    pic.add(Point{x0 + bw, box.yMin + bh});
    static const float uv[4] = {0, 0, 1, 1};
    r.draw_texture(t, m, pic, uv, fill, alpha, blendMode);
}

std::shared_ptr<TextObject> new_text(std::string_view text, double x, double y, std::string_view font, double size,
                                     double wrap_width, std::string_view align, Group* parent) {
    auto t = std::make_shared<TextObject>(std::string(text), std::string(font), size, wrap_width, std::string(align));
    t->x = x;
    t->y = y;
    place(t, parent);
    return t;
}

Point measure_text(std::string_view text, std::string_view font, double size, double wrap_width) {
    // The same measure that TextObject uses, so the answer matches an object with these settings.
    // The result is not kept, so each call breaks and measures the text again.
    Layout l = measure(std::string(text), font_file(font), size, wrap_width);
    return {l.width, l.height};
}

}  // namespace eng
