/*
 * Shows a privacy notice until the user closes it with the first button, which stores a flag in
 * the data file. show() reads that flag, puts up the alert and handles the answer; the second
 * button leads to the policy page by way of the parental gate.
 */
#include "services/eu_policy.hpp"

#include "engine/log.hpp"
#include "engine/native.hpp"
#include "frame/globals.hpp"
#include "frame/load_save.hpp"
#include "frame/utils.hpp"
#include "services/parental_gate.hpp"

namespace eu_policy {

namespace {

using eng::Value;

void log(const std::string& m) {
    if (frame::debug_on()) eng::print("EU POLICY: " + m);
}

std::string page() {
    // A missing, non-text or empty appURL falls back to the built-in host.
    const Value& site = frame::kavuro_settings()["appURL"];
    std::string host = site.is_text() && !site.as_text().empty() ? site.as_text() : "https://www.kavuro.com";
    return host + "/eu-policy.shtml";
}

}  // namespace

std::string notice_text() {
    if (frame::setting_true("coppa"))
        return "We use device identifiers to deliver ads. We also share such identifiers and other information from "
               "your device with our advertising partners.";
    return "We use device identifiers to personalise content and ads, to provide social media features and to "
           "analyse our traffic. We also share such identifiers and other information from your device with our "
           "social media, advertising and analytics partners.";
}

// 1 means not closed yet; a missing file and a file without the field both count as 1.
double load_eu_privacy() {
    if (!utils::fileExists(kDataFile)) return 1;
    Value data = load_save::Load(kDataFile);
    return data["is_first_run"].as_number(1);
}

void show() {
    log("-- show eu_policy");
    if (load_eu_privacy() != 1) return;
    eng::show_alert("Notice", notice_text(), {"Close message", "See details"}, [](const Value& e) {
        if (e["action"].as_text() != "clicked") return;
        if (e["index"].as_int() == 1) {
            // Button indexes start at 1. No other answer stores the flag, so after "See details"
            // the next show() brings the notice up again.
            load_save::Save(Value::record({{"is_first_run", 0}}), kDataFile);
        } else if (e["index"].as_int() == 2) {
            // Every link that leaves the app stands behind the parents' question.
            parental_gate::gate_options o;
            o.success_callback = [] { eng::open_url(page()); };
            parental_gate::show_dialog(o);
        }
    });
}

}  // namespace eu_policy
