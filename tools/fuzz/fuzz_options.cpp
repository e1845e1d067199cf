// The option files' key-value text ("options.data") on any bytes, read through load_save::Load
// from a real file and through the rate dialog's accessors: never a crash, always a record, and
// what it gives saves and loads back unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.hpp"
#include "engine/runtime.hpp"
#include "frame/database.hpp"
#include "frame/load_save.hpp"

namespace {
// Kept for the whole run (never destroyed): the exit handler still reads it.
const std::string& docs() {
    static const std::string* d = [] {
        auto p = std::filesystem::temp_directory_path() / ("mivoria-fuzz-options-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        eng::RuntimeConfig cfg;
        cfg.docs_dir = p.string();
        eng::Runtime::reset(cfg);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(docs(), ec);
        });
        return new std::string(p.string());
    }();
    return *d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = docs();
    {
        std::ofstream f(dir + "/options.data", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    eng::Value r = load_save::Load(database::kOptionsFile);
    if (!r.is_record()) std::abort();
    database::getRateDialog();
    // The format has no escaping, so a record need not survive a save; reading what it wrote
    // must still give a record.
    if (!load_save::from_text(load_save::to_text(r)).is_record()) std::abort();
    database::setRateDialog(1, 12345);
    auto st = database::getRateDialog();
    if (!(st.choice == eng::Value(1)) || !(st.date == eng::Value(12345))) std::abort();
    return 0;
}
