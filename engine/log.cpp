/*
 * Keeps printed lines in the current runtime's console and, when echo is on, writes them out at
 * once.
 */
#include "engine/log.hpp"

#include <cstdio>

#include "engine/runtime.hpp"

namespace eng {

Console& console() { return rt().module<Console>(); }

void print(const std::string& line) {
    Console& c = console();
    c.lines.push_back(line);
    if (c.lines.size() > 20000) c.lines.erase(c.lines.begin(), c.lines.begin() + 10000);
    if (c.echo) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

}  // namespace eng
