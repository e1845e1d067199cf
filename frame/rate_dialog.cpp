/*
 * Decides whether the rating alert is due and records the player's answer. The run's gate and the
 * build setting are tested first; after them the stored choice and date decide, together with a
 * first-day trigger kept in the session. The alert's listener writes the answer back through the
 * database, and that answer steers later calls.
 */
#include "frame/rate_dialog.hpp"

#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "frame/database.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"

namespace utils {

using eng::Value;

namespace {
struct RateGate {
    bool show = false;
};
double now() { return double(eng::rt().wall_seconds()); }
}  // namespace

bool& showRateDialog() { return eng::rt().module<RateGate>().show; }

bool rateDialog() {
    database::new_();
    const Value& s = frame::kavuro_settings();
    if (!showRateDialog() || !s["rateDialog"].is_true()) return false;

    auto [choice, date] = database::getRateDialog();
    const double days = s["rate_after_days"].as_number(1);

    // The first day's trigger fires once per install, whether or not the alert can show.
    bool fired = false;
    const Value& after_first_run = s["rate_after_first_run"];
    Value& session = frame::session();
    if (after_first_run.truthy() && session["first_day_rate"] != Value(1)) {
        const Value& first_run = session["first_run"];
        // A missing first_run counts as now and gives 0 seconds, so the trigger waits. With the
        // setting at 86400, a first run 90000 seconds ago fires it.
        double since = now() - (first_run.is_number() ? first_run.as_number() : now());
        if (since > after_first_run.as_number()) {
            fired = true;
            session.set("first_day_rate", 1);
            saveSession();
        }
    }

    // A date that is not a number (a damaged file) never makes the dialog due by itself.
    const bool due_by_date = date.is_number() && date.as_number() + 86400 * days <= now();
    // The trigger can replace the wait for the date, but not the stored choice of 1.
    if (!(choice == Value(1) && (due_by_date || fired))) return false;

    eng::show_alert(s["rate_dialog_title"].as_text(), s["rate_dialog_message"].as_text(), {"Rate", "Remind me later"},
                    [](const Value& e) {
                        if (e["action"].as_text() != "clicked") return;  // closed another way: nothing stored
                        const int index = e["index"].as_int();
                        if (index == 1) {
                            const std::string url = frame::kavuro_settings()["ReviewURL"].as_text();
                            if (!url.empty()) eng::open_url(url);
                            // Stored even when ReviewURL is empty and no page opens; a choice of 2
                            // fails the test above in later calls.
                            database::setRateDialog(2, now());
                        } else if (index == 2) {
                            // Keeps the choice at 1 and restarts the wait: with rate_after_days 1,
                            // an answer at 1000 is due again at 87400.
                            database::setRateDialog(1, now());
                        }
                    });
    return true;
}

}  // namespace utils
