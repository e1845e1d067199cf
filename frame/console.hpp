// A scrolling text console drawn over the screen: each print adds a line under the last one and
// moves the lines up so that the newest sits on the screen's bottom edge; lines that leave the
// console window at the top are dropped. The error handler writes into it in debug builds.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/text.hpp"
#include "engine/value.hpp"

namespace console {

struct State {
    bool enabled = false;
    double console_height = 0;  // the visible screen's height when the module loads
    eng::Color font_color{0, 1, 0, 1};
    double font_size = 8;
    bool terminal = false;                                // copy each line to the log too
    eng::GroupPtr group;                                  // while started
    std::vector<std::shared_ptr<eng::TextObject>> lines;  // oldest first, while started
    // The visible screen when the module loaded.
    double left = 0, top = 0, bottom = 0, width = 0;
    bool loaded = false;
};

// The module's state (loaded on first use, so it reads the screen as it is then).
State& state();
// Whether the game's global console has been set (the error handler sets it once).
bool& global_set();

// Options: height, font_color (list of three or four 0..1 channels), font_size, terminal.
void start(const eng::Value& options = eng::Value());
void stop();
void print(const std::string& text, std::optional<eng::Color> colour = std::nullopt);
// A framed list of the device's properties.
void info();

}  // namespace console
