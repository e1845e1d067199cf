// The JSON reader on any bytes: never a crash, and a document it accepts writes back to text
// that reads back and writes the same text again (numbers too big for a double read as
// infinities, which are written as null, so the first round trip may change a value).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/value.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    eng::Value v = eng::parse_json(text, &ok);
    if (!ok) {
        if (!v.is_nil()) std::abort();  // a rejected text gives nil
        return 0;
    }
    bool again = false;
    eng::Value w = eng::parse_json(eng::to_json(v), &again);
    if (!again) std::abort();
    if (eng::to_json(w) != eng::to_json(eng::parse_json(eng::to_json(w)))) std::abort();
    return 0;
}
