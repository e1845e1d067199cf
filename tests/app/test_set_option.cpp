// The values of --set: JSON literals as they read, anything else as the text it is.
#include <gtest/gtest.h>

#include <string>

#include "app/options.hpp"
#include "engine/value.hpp"

namespace {

TEST(SetOption, JsonLiteralsReadAsJsonAndTheRestAsText) {
    struct Case {
        std::string given;
        eng::Value want;
    };
    const Case cases[] = {
        {"true", eng::Value(true)},
        {"12", eng::Value(12.0)},
        {"\"appodeal\"", eng::Value("appodeal")},
        {"[1,2]", eng::parse_json("[1,2]")},
        {"appodeal", eng::Value("appodeal")},
        {"/tmp/run 1/params.json", eng::Value("/tmp/run 1/params.json")},
        {"{not json", eng::Value("{not json")},
        {"", eng::Value("")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::to_json(app::set_value(c.given)), eng::to_json(c.want)) << "--set k=" << c.given;
}

}  // namespace
