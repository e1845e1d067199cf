// Build tool: renders the glyphs of a TrueType font at one pixel size with SDL_ttf into a glyph
// sheet (white glyphs on transparent, so a text tints them with its fill colour) and writes the
// table the engine's bitmap fonts read (engine/bitmap_font.hpp): size, lineHeight, sheetWidth,
// sheetHeight and chars, one {id, x, y, width, height, xoffset, yoffset, xadvance} per glyph, with
// offsets from the pen position and the line's top.
//
//     mivoria_font_atlas FONT.ttf PIXELS CHARACTERS OUT.png OUT.json
//
// CHARACTERS is UTF-8 (ASCII here); the blank gets an advance and no picture.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    char32_t id = 0;
    SDL_Surface* pic = nullptr;  // cropped to its inked pixels; null for a blank
    int crop_x = 0, crop_y = 0;  // where the crop stood in the rendered line
    int x = 0, y = 0;            // on the sheet
    int xoffset = 0, yoffset = 0, advance = 0;
};

int fail(const std::string& what) {
    std::fprintf(stderr, "mivoria_font_atlas: %s\n", what.c_str());
    return 1;
}

// The smallest box holding every pixel with some alpha; false when there is none.
bool inked_box(SDL_Surface* s, SDL_Rect& box) {
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            if (a == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    SDL_UnlockSurface(s);
    if (x1 < 0) return false;
    box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return fail("usage: FONT.ttf PIXELS CHARACTERS OUT.png OUT.json");
    const std::string font_file = argv[1], chars = argv[3], png = argv[4], table = argv[5];
    const int px = std::atoi(argv[2]);
    if (px <= 0) return fail("bad pixel size");
    if (TTF_Init() != 0) return fail(TTF_GetError());
    TTF_Font* font = TTF_OpenFont(font_file.c_str(), px);
    if (!font) return fail(TTF_GetError());
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);

    constexpr int kPad = 2;        // clear pixels round every glyph, so scaled glyphs never bleed
    constexpr int kSheetW = 1024;  // glyphs are packed on shelves across this width
    std::vector<Glyph> glyphs;
    const SDL_Color white{255, 255, 255, 255};
    for (unsigned char c : chars) {
        Glyph g;
        g.id = c;
        int minx, maxx, miny, maxy;
        if (TTF_GlyphMetrics32(font, g.id, &minx, &maxx, &miny, &maxy, &g.advance) != 0)
            return fail(std::string("no glyph for ") + char(c));
        const char text[2] = {char(c), 0};
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, text, white);
        if (!line) return fail(TTF_GetError());
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(line);
        SDL_Rect box;
        if (inked_box(argb, box)) {
            g.pic = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(argb, &box, g.pic, nullptr);
            g.crop_x = box.x;
            g.crop_y = box.y;
            // The rendered line starts at the pen, or further left by the glyph's overhang.
            g.xoffset = box.x + std::min(0, minx);
            g.yoffset = box.y;  // the line's top is the rendered surface's top
        }
        SDL_FreeSurface(argb);
        glyphs.push_back(g);
    }

    // Shelves, tallest glyphs first so rows pack tightly.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs)
        if (g.pic) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->pic->h > b->pic->h; });
    int x = kPad, y = kPad, shelf = 0;
    for (Glyph* g : order) {
        if (x + g->pic->w + kPad > kSheetW) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->pic->w + kPad;
        shelf = std::max(shelf, g->pic->h);
    }
    const int sheet_h = y + shelf + kPad;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kSheetW, sheet_h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 255, 255, 255, 0));
    for (Glyph* g : order) {
        SDL_Rect to{g->x, g->y, g->pic->w, g->pic->h};
        SDL_SetSurfaceBlendMode(g->pic, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(g->pic, nullptr, sheet, &to);
    }
    if (IMG_SavePNG(sheet, png.c_str()) != 0) return fail(IMG_GetError());

    std::ofstream out(table);
    out << "{\"size\": " << px << ", \"lineHeight\": " << TTF_FontLineSkip(font) << ", \"sheetWidth\": " << kSheetW
        << ", \"sheetHeight\": " << sheet_h << ", \"chars\": [";
    bool first = true;
    for (const Glyph& g : glyphs) {
        out << (first ? "\n" : ",\n") << "  {\"id\": " << unsigned(g.id) << ", \"x\": " << g.x << ", \"y\": " << g.y
            << ", \"width\": " << (g.pic ? g.pic->w : 0) << ", \"height\": " << (g.pic ? g.pic->h : 0)
            << ", \"xoffset\": " << g.xoffset << ", \"yoffset\": " << g.yoffset << ", \"xadvance\": " << g.advance
            << "}";
        first = false;
    }
    out << "\n]}\n";
    if (!out) return fail("cannot write " + table);

    for (Glyph& g : glyphs) SDL_FreeSurface(g.pic);
    SDL_FreeSurface(sheet);
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}
