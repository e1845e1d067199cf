#include "frame/lib_loading.hpp"

#include "engine/sprite.hpp"
#include "frame/utils.hpp"

namespace lib_loading {

namespace {
// 18 frames of 100 x 100 in two columns, 2 px apart and 2 px from the edge, on a 206 x 934 sheet.
std::vector<eng::SheetFrame> frames() {
    std::vector<eng::SheetFrame> f;
    for (int k = 1; k <= 18; ++k) f.push_back({2.0 + 104.0 * ((k - 1) % 2), 2.0 + 104.0 * ((k - 1) / 2), 100, 100});
    return f;
}
}  // namespace

lib_object::ObjectPtr new_loading_dots(const eng::Value&) {
    utils::debug_log("LIB_LOADING", "new_loading_dots");
    auto obj = lib_object::new_object();
    auto sheet = eng::new_image_sheet("cross_v3/loading.png", frames(), 206, 934);
    if (!sheet) return obj;
    eng::SpriteSequence seq;
    seq.name = "loading";
    seq.start = 1;
    seq.count = 18;
    seq.time = 720;
    seq.loop_count = 0;
    auto sprite = eng::new_sprite(sheet, {seq}, obj->view.get());
    sprite->play();
    obj->items["sprite"] = sprite;
    obj->sprites["loading"] = sheet;
    return obj;
}

}  // namespace lib_loading
