// The whole start-up with any bytes in session.dat: the game must come up on its title, with the
// record the file held when it was a JSON record and the default record otherwise.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/value.hpp"
#include "tools/fuzz/boot.hpp"

namespace {
// Kept for the whole run (never destroyed): the exit handler below still reads it.
const std::filesystem::path& docs() {
    static const auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                                     ("mivoria-fuzz-session-" + std::to_string(::getpid())));
    return *d;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(docs(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto s = fuzzkit::boot(docs(), {bytes, std::nullopt}, MIVORIA_FUZZ_RES_DIR, 700);
    if (s.scene != "menu") std::abort();
    if (!s.session.is_record()) std::abort();
    bool ok = false;
    eng::Value file = eng::parse_json(bytes, &ok);
    if (!(ok && file.is_record()) && !fuzzkit::is_default_session(s.session)) std::abort();
    return 0;
}
