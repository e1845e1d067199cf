// The console: what the game prints. The window build writes it to standard output; headless,
// the lines are kept for the driver's "log" command (standard output carries the answers).
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct Console {
    std::vector<std::string> lines;  // since the last take()
    bool echo = false;               // also write to standard output
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

void print(const std::string& line);
Console& console();

}  // namespace eng
