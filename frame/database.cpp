#include "frame/database.hpp"

#include "engine/runtime.hpp"
#include "frame/load_save.hpp"
#include "frame/utils.hpp"

namespace database {

using eng::Value;

bool new_() {
    if (!utils::fileExists(kOptionsFile)) {
        Value r = Value::record();
        r.set("rate_dialog_first_show_date", double(eng::rt().wall_seconds()));
        r.set("rate_dialog_choice", 1);
        load_save::Save(r, kOptionsFile);
    }
    return true;
}

bool setRateDialog(const Value& choice, const Value& date) {
    Value r = load_save::Load(kOptionsFile);
    // A missing file starts a fresh record rather than failing the answer.
    if (!r.is_record()) r = Value::record();
    r.set("rate_dialog_choice", choice);
    r.set("rate_dialog_first_show_date", date);
    load_save::Save(r, kOptionsFile);
    return true;
}

RateState getRateDialog() {
    Value r = load_save::Load(kOptionsFile);
    if (!r.is_record()) return {};
    return {r["rate_dialog_choice"], r["rate_dialog_first_show_date"]};
}

}  // namespace database
