#include "engine/mask.hpp"

#include "engine/render.hpp"
#include "engine/stage.hpp"

namespace eng {

std::shared_ptr<Mask> new_mask(const std::string& file) {
    std::string path = stage().resolve_image(file);
    if (path.empty()) return nullptr;
    auto [w, h] = surface_size(stage().image_surface(path));
    if (w == 0) return nullptr;
    auto m = std::make_shared<Mask>();
    m->file = file;
    m->resolved = path;
    m->pixel_w = w;
    m->pixel_h = h;
    return m;
}

void set_mask(DisplayObject& o, std::shared_ptr<Mask> m) { o.mask = std::move(m); }

bool mask_allows(const DisplayObject&, Point) { return true; }

void draw_masked(Renderer& r, const DisplayObject& o, const Affine& m, float alpha) { o.draw(r, m, alpha); }

}  // namespace eng
