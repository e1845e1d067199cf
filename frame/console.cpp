#include "frame/console.hpp"

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace console {

using eng::Value;

namespace {
struct Global {
    bool set = false;
};
}  // namespace

State& state() {
    State& s = eng::rt().module<State>();
    if (!s.loaded) {
        s.loaded = true;
        const auto& m = eng::stage().metrics();
        s.left = eng::stage().screen_origin_x();
        s.top = eng::stage().screen_origin_y();
        s.width = m.actual_w;
        s.bottom = s.top + m.actual_h;
        s.console_height = m.actual_h;
    }
    return s;
}

bool& global_set() { return eng::rt().module<Global>().set; }

void start(const Value& options) {
    State& s = state();
    if (options["height"].is_number()) s.console_height = options["height"].as_number();
    if (options["font_color"].is_list()) {
        const Value& c = options["font_color"];
        s.font_color = {float(c.at(0).as_number(0)), float(c.at(1).as_number(0)), float(c.at(2).as_number(0)),
                        float(c.at(3).as_number(1))};
    }
    if (options["font_size"].is_number()) s.font_size = options["font_size"].as_number();
    if (options["terminal"].is_bool()) s.terminal = options["terminal"].as_bool();
    stop();
    s.group = eng::new_group();
    s.group->name = "console";
    s.lines.clear();
    s.enabled = true;
}

void stop() {
    State& s = state();
    s.enabled = false;
    for (auto& l : s.lines) l->remove_self();
    s.lines.clear();
    if (s.group) s.group->remove_self();
    s.group.reset();
}

void print(const std::string& text, std::optional<eng::Color> colour) {
    State& s = state();
    if (!s.enabled || !s.group) return;
    if (s.terminal) eng::print("> (" + std::to_string(eng::rt().wall_seconds()) + "): " + text);
    double y = s.lines.empty() ? s.top : s.lines.back()->y + s.lines.back()->height();
    auto line =
        eng::new_text("> " + text, s.left, y, eng::kSystemFontBold, s.font_size, s.width, "left", s.group.get());
    line->anchorX = 0;
    line->anchorY = 0;
    line->fill = colour ? *colour : s.font_color;
    s.lines.push_back(line);
    s.group->to_front();
    s.group->y = s.bottom - (line->y + line->height());
    const double window_top = s.bottom - s.console_height;
    std::erase_if(s.lines, [&](const std::shared_ptr<eng::TextObject>& l) {
        if (l->y + s.group->y >= window_top) return false;
        l->remove_self();
        return true;
    });
}

void info() {
    const auto& m = eng::stage().metrics();
    auto api = eng::android_api();
    std::vector<std::pair<std::string, std::string>> props = {
        {"name", eng::model()},
        {"model", eng::model()},
        {"environment", eng::environment()},
        {"platform", eng::platform_name()},
        {"platformName", eng::platform_name()},
        {"platformVersion", "unknown"},
        {"version", "unknown"},
        {"build", eng::engine_build()},
        {"appName", "Mivoria"},
        {"appVersionString", eng::app_version()},
        {"androidApiLevel", api.is_nil() ? "nil" : api.to_string()},
        {"architectureInfo", "unknown"},
        {"manufacturer", "unknown"},
        {"maxTextureSize", "unknown"},
        {"textureMemoryUsed", std::to_string(eng::Renderer::all_texture_bytes())},
        {"isSimulator", eng::is_simulator() ? "true" : "false"},
        {"contentWidth", eng::number_to_string(m.content_w)},
        {"contentHeight", eng::number_to_string(m.content_h)},
        {"actualContentWidth", eng::number_to_string(m.actual_w)},
        {"actualContentHeight", eng::number_to_string(m.actual_h)},
        {"pixelWidth", std::to_string(m.pixel_w)},
        {"pixelHeight", std::to_string(m.pixel_h)},
        {"contentScale", eng::number_to_string(m.scale)},
        {"screenOriginX", eng::number_to_string(eng::stage().screen_origin_x())},
        {"screenOriginY", eng::number_to_string(eng::stage().screen_origin_y())},
        {"frameRate", "60"},
    };
    print("-- SYS INFO ---------------------------------------------");
    for (auto& [k, v] : props) print(k + ": " + v);
    print("---------------------------------------------------------");
}

}  // namespace console
