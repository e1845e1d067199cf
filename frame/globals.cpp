#include "frame/globals.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/runtime.hpp"

namespace frame {

Globals& globals() { return eng::rt().module<Globals>(); }

namespace {

// Process-wide, so that ids never repeat across runtimes.
std::atomic<uint64_t> next_overlay_id{1};

// The one key listener of the overlays: the key goes to the top one alone.
bool route_key(const eng::KeyEvent& event) {
    Globals& g = globals();
    if (g.overlays.empty()) return false;
    eng::KeyListener on_key = g.overlays.back().on_key;  // the handler may close its overlay
    return on_key && on_key(event);
}

}  // namespace

OverlayHold::OverlayHold(eng::KeyListener on_key) : id_(next_overlay_id++) {
    Globals& g = globals();
    g.overlays.push_back({id_, std::move(on_key)});
    ++g.KEY_EVENT_BLOCKED;
    if (!g.overlay_key_listener) g.overlay_key_listener = eng::rt().events.add_key(route_key);
}

OverlayHold::OverlayHold(OverlayHold&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

OverlayHold& OverlayHold::operator=(OverlayHold&& other) noexcept {
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void OverlayHold::release() {
    const uint64_t id = std::exchange(id_, 0);
    // While the runtime itself goes, its overlays go with it: nothing is left to lower.
    if (!id || !eng::Runtime::exists()) return;
    Globals& g = globals();
    auto it = std::find_if(g.overlays.begin(), g.overlays.end(), [&](const Globals::Overlay& o) { return o.id == id; });
    if (it == g.overlays.end()) return;
    g.overlays.erase(it);
    --g.KEY_EVENT_BLOCKED;
    if (g.overlays.empty() && g.overlay_key_listener) {
        eng::rt().events.remove(g.overlay_key_listener);
        g.overlay_key_listener = 0;
    }
}

}  // namespace frame
