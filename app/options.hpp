// The command line of the game: window or headless, and what the headless run simulates.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime.hpp"

namespace app {

struct Options {
    bool headless = false;
    std::string target;  // build target ("calvina" when empty)
    int screen_w = 0, screen_h = 0;
    uint32_t seed = 0;   // 0: from the clock (window) or 1 (headless)
    std::string docs;    // documents directory
    std::string script;  // driver script (headless); standard input when empty
    std::string platform, env;
    std::string api;                                        // Android API level as given
    double safe[4] = {0, 0, 0, 0};                          // top, bottom, left, right
    std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE (VALUE a JSON literal)
    bool verbose = false;
    bool demo = false;  // the engine demo instead of the game
};

// Parses argv; on a bad argument fills error and returns false.
bool parse_options(int argc, char** argv, Options& out, std::string& error);
eng::RuntimeConfig runtime_config(const Options& o);

}  // namespace app
