#include "frame/fps.hpp"

#include <algorithm>
#include <cmath>

#include "engine/runtime.hpp"

namespace fps {

namespace {
struct Holder {
    Meter meter;
};

void update(Meter& m, double now) {
    if (!m.framerate || m.framerate->removed()) return;
    if (m.last_ms >= 0 && now > m.last_ms) {
        int rate = int(std::floor(1000.0 / (now - m.last_ms)));
        m.rates.push_back(rate);
        if (m.rates.size() > 30) m.rates.pop_front();
        int lowest = 10000;
        for (int r : m.rates) lowest = std::min(lowest, r);
        m.framerate->set_text("FPS: " + std::to_string(rate) + " (min: " + std::to_string(lowest) + ")");
    }
    m.last_ms = now;
}
}  // namespace

Meter& PerformanceOutput::new_() {
    Meter& m = eng::rt().module<Holder>().meter;
    if (m.group && !m.group->removed() && m.framerate && !m.framerate->removed()) return m;
    if (m.frame_listener) eng::rt().events.remove(m.frame_listener);
    m = Meter{};
    m.group = eng::new_group();
    m.group->name = "fps";
    m.framerate = eng::new_text("FPS: ", 0, 0, eng::kSystemFontBold, 8, 0, "left", m.group.get());
    m.framerate->anchorX = 0;
    m.framerate->anchorY = 0;
    m.framerate->fill = {1, 1, 0, 1};
    m.frame_listener = eng::rt().events.add(
        "enterFrame", [](const eng::Value& e) { update(eng::rt().module<Holder>().meter, e["time"].as_number()); });
    return m;
}

}  // namespace fps
