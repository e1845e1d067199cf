// What the test panels' tests share: a parameter file of the test's own (in its build folder),
// pressing a button by its label and reading a column's labels with their places.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.hpp"
#include "frame/globals.hpp"
#include "lib_ads/lib_ads_settings_test.hpp"
#include "lib_ads/test_panel.hpp"
#include "tests/support/runtime.hpp"

namespace panel_kit {

// The sample parameter file (made-up ids of the right shapes for every provider, on "play" and
// "itunes").
inline eng::Value sample_params() {
    std::ifstream f(std::string(MIVORIA_SOURCE_DIR) + "/tests/fixtures/ads_test_params.json", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return eng::parse_json(ss.str());
}

// Writes the record as the parameter file into the test's own build folder and points the setting
// "ads_test_params" at it (after the runtime's settings were loaded); gives the file's path.
inline std::string use_params(const eng::Value& params = sample_params()) {
    const std::filesystem::path dir = support::test_docs_dir();
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ads_test_params.json").string();
    std::ofstream(path, std::ios::binary) << eng::to_json(params, true);
    frame::kavuro_settings().set(lib_ads::settings_test::kSetting, path);
    return path;
}

// The sample's entry for one provider on a target (to compare what a button passed on).
inline eng::Value sample_entry(std::string_view target, std::string_view provider) {
    return sample_params()[target][provider];
}

struct Label {
    std::string label;
    double x = 0, y = 0;  // the button's centre in the group
    bool operator==(const Label&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Label& l) {
    return os << "{\"" << l.label << "\", " << l.x << ", " << l.y << "}";
}

// The labels top to bottom, with their centres.
inline std::vector<Label> labels(const eng::GroupPtr& group) {
    std::vector<Label> out;
    for (const auto& b : lib_ads::panel_buttons(group)) out.push_back({lib_ads::label_of(*b), b->x, b->y});
    return out;
}

// The button of that label, or null (and the test fails).
inline std::shared_ptr<eng::LabelButton> find(const eng::GroupPtr& group, std::string_view label) {
    for (const auto& b : lib_ads::panel_buttons(group))
        if (lib_ads::label_of(*b) == label) return b;
    ADD_FAILURE() << "no button labelled \"" << label << "\" on the panel";
    return nullptr;
}

// Runs the release of the button of that label, as a tap on it would; false (and the test fails)
// when the panel has no such button.
inline bool press(const eng::GroupPtr& group, std::string_view label) {
    auto b = find(group, label);
    if (!b) return false;
    if (b->on_release) {
        eng::ButtonEvent e;
        e.phase = eng::TouchPhase::Ended;
        b->on_release(e);
    }
    return true;
}

}  // namespace panel_kit
