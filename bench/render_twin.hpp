// The renderer benchmark's picture, built twice: 200 images (rotated, scaled, half transparent) in
// ten turned groups through our display tree, and the same quads computed by hand and drawn with
// raw SDL_RenderGeometry calls. The benchmark times both; a test checks that they draw the same
// pixels.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/stage.hpp"

namespace render_twin {

constexpr int kCount = 200, kGroups = 10, kPerGroup = kCount / kGroups;
constexpr int kW = 360, kH = 704;

inline std::string make_sprite_png(const std::filesystem::path& dir) {
    auto path = (dir / "mivoria_bench_sprite.png").string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 48, 32, SDL_PIXELFORMAT_ABGR8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) px[y * 48 + x] = ((x / 8 + y / 8) % 2) ? 0xff3080e0u : 0xc0f0c020u;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// Frame t's pose of image i: its own turn (degrees) and scale.
inline double turn(double t, int i) { return t * 0.1 + double(i); }
inline double size(double t, int i) { return 0.8 + 0.2 * std::sin(t * 0.01 + double(i)); }
// Group g: its origin in pixels and its turn.
inline double group_x(int g) { return 30.0 + 30.0 * g; }
inline double group_y() { return 60.0; }
inline double group_turn(int g) { return g * 3.0; }

// The tree: 40-pixel images whatever the content scale of the screen.
struct Tree {
    std::vector<std::shared_ptr<eng::ImageObject>> images;
    std::vector<eng::GroupPtr> groups;
    explicit Tree(const std::string& png) {
        const eng::Metrics& m = eng::stage().metrics();
        const double px = 40 / m.scale;
        for (int g = 0; g < kGroups; ++g) {
            auto grp = eng::new_group();
            grp->x = group_x(g) / m.scale + m.origin_x;
            grp->y = group_y() / m.scale + m.origin_y;
            grp->rotation = group_turn(g);
            groups.push_back(grp);
            for (int k = 0; k < kPerGroup; ++k) {
                auto img = eng::new_image(png, px, px, grp.get());
                img->y = 30 * k / m.scale;
                img->alpha = 0.5;
                images.push_back(img);
            }
        }
    }
    void pose(double t) {
        for (size_t i = 0; i < images.size(); ++i) {
            images[i]->rotation = turn(t, int(i));
            images[i]->xScale = images[i]->yScale = size(t, int(i));
        }
    }
};

// The same frame by hand: each corner turned by the image's and its group's turns, clockwise on
// screen as the tree turns them, in the tree's corner order.
inline void draw_raw(SDL_Renderer* r, SDL_Texture* tex, double t) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Color c{255, 255, 255, 128};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < kCount; ++i) {
        const int g = i / kPerGroup, k = i % kPerGroup;
        const double ga = group_turn(g) * M_PI / 180, gc = std::cos(ga), gs = std::sin(ga);
        const double a = turn(t, i) * M_PI / 180, s = 20 * size(t, i);
        const double cs = std::cos(a) * s, sn = std::sin(a) * s;
        // The image's centre: 30 k pixels down its group's turned axis.
        const double cx = group_x(g) - gs * 30 * k, cy = group_y() + gc * 30 * k;
        // Corners in the image's frame (-1,-1), (1,-1), (1,1), (-1,1), turned by both.
        SDL_Vertex v[4];
        const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int n = 0; n < 4; ++n) {
            double lx = corner[n][0] * cs - corner[n][1] * sn, ly = corner[n][0] * sn + corner[n][1] * cs;
            double x = cx + gc * lx - gs * ly, y = cy + gs * lx + gc * ly;
            v[n] = {{float(x), float(y)}, c, {uv[n][0], uv[n][1]}};
        }
        SDL_RenderGeometry(r, tex, v, 4, idx, 6);
    }
}

}  // namespace render_twin
