// One endpoint's reply from the fuzzer's bytes (tools/fuzz/replies.hpp: the endpoint, the way
// it is sent, the body), every other endpoint answering its fixture, in a round of the game on
// "play": the start, the privacy banner, the cross-promotion panel, the house ad at the waiting
// room and a treatment. A round that lets an error escape, opens an address past the closed
// parental gate, writes a file outside its folder, shows a house ad that cannot be closed or
// stops playing aborts with what it found.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "tools/fuzz/replies.hpp"

namespace {
// Kept for the whole run (never destroyed): the exit handler below still reads it.
const std::filesystem::path& dir() {
    static const auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                                     ("mivoria-fuzz-replies-" + std::to_string(::getpid())));
    return *d;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::RoundOptions o;
    o.docs = (dir() / "docs").string();
    o.source = MIVORIA_SOURCE_DIR;
    o.res = MIVORIA_FUZZ_RES_DIR;
    o.hook = fuzzkit::reply_from_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!o.hook) return 0;
    const fuzzkit::RoundResult r = fuzzkit::play_round(o);
    if (!r.failure.empty()) {
        std::fprintf(stderr, "fuzz_replies: %s (endpoint %s)\n", r.failure.c_str(),
                     fuzzkit::endpoint_name(fuzzkit::Endpoint(data[0] % fuzzkit::kEndpoints)));
        std::abort();
    }
    return 0;
}
