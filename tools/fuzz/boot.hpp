// The whole start of the game over a documents folder holding the given files, as the fuzzers
// and the damaged-files test run it: a fresh runtime, the game's entry, and the virtual clock
// run past the start timer and the title's fade.
#pragma once
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "app/game.hpp"
#include "app/options.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "frame/globals.hpp"

namespace fuzzkit {

struct Files {
    std::optional<std::string> session;  // session.dat's bytes, when there is one
    std::optional<std::string> options;  // options.data's bytes, when there is one
};

struct Started {
    std::string scene;
    eng::Value session;
};

inline void write_bytes(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Starts the game on docs (emptied first) holding files; res: the resource root ("" the build's).
inline Started boot(const std::filesystem::path& docs, const Files& files, const std::string& res = "",
                    double run_ms = 1200) {
    std::error_code ec;
    std::filesystem::remove_all(docs, ec);
    std::filesystem::create_directories(docs);
    if (files.session) write_bytes(docs / "session.dat", *files.session);
    if (files.options) write_bytes(docs / "options.data", *files.options);
    eng::RuntimeConfig cfg;
    cfg.docs_dir = docs.string();
    cfg.res_dir = res;
    cfg.platform.platform = "Linux";
    cfg.platform.environment = "simulator";
    eng::Runtime::reset(cfg);
    app::start_game(app::Options{});
    eng::rt().advance(run_ms);
    return {eng::scenes().current_name(), frame::session()};
}

// The record a start makes when session.dat is missing or is not a JSON record.
inline bool is_default_session(const eng::Value& s) {
    if (!s.is_record()) return false;
    for (const char* k : {"music", "sound"})
        if (!s[k].is_true()) return false;
    return s["first_run"].is_number();
}

}  // namespace fuzzkit
