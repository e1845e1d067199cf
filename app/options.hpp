// The command line of the game: window or headless, and what the headless run simulates.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/value.hpp"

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
    std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE, as given
    // --server SCHEME://HOST:PORT: every maker's host and the request scheme (the stand-in).
    std::string server_scheme, server_host;
    bool verbose = false;
    bool demo = false;   // the engine demo instead of the game
    bool mixer = false;  // --audio mixer: a headless run plays through the real audio device too
};

// Splits "http://127.0.0.1:8000" into "http://" and "127.0.0.1:8000". False unless the scheme
// is http or https and the rest is a bare host (letters, digits, '.', '-') with a port 1..65535.
bool parse_server(const std::string& text, std::string& scheme, std::string& host);
// The settings --server stands for (the three hosts and network_mode), before any --set.
std::vector<std::pair<std::string, std::string>> server_settings(const Options& o);

// The value of a --set: a JSON literal (true, 12, "text", [1, 2], {...}) as it reads, anything
// else as the text it is (--set ads_test_params=/tmp/p.json names the file, not nothing).
eng::Value set_value(const std::string& text);

// Parses argv; on a bad argument fills error and returns false.
bool parse_options(int argc, char** argv, Options& out, std::string& error);
eng::RuntimeConfig runtime_config(const Options& o);

}  // namespace app
