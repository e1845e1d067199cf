// The frame-rate meter of the debug read-outs: "FPS: rate (min: lowest of the last 30)".
#pragma once
#include <deque>
#include <memory>

#include "engine/display.hpp"
#include "engine/events.hpp"
#include "engine/text.hpp"

namespace fps {

struct Meter {
    eng::GroupPtr group;
    std::shared_ptr<eng::TextObject> framerate;
    std::deque<int> rates;  // the last 30
    double last_ms = -1;
    eng::ListenerId frame_listener = 0;
};

struct PerformanceOutput {
    // The run's meter, made on the first call and again when its display was removed.
    static Meter& new_();
};

}  // namespace fps
