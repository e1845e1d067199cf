// The command line's audio choice: a headless run records sounds unless told to open the mixer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"

namespace {

// Feeds argument lists to the option parser and checks which audio choice ends up in the runtime
// configuration. The helper builds a C-style argv, and the tests then read the result through
// app::runtime_config.
bool parse(std::vector<std::string> args, app::Options& o, std::string& error) {
    args.insert(args.begin(), "mivoria");
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so they are taken after the insert, which may
    // move those strings.
    for (auto& a : args) argv.push_back(a.data());
    return app::parse_options(int(argv.size()), argv.data(), o, error);
}

TEST(AudioOption, HeadlessRecordsUnlessTheMixerIsAskedFor) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(parse({"--headless"}, o, error)) << error;
    EXPECT_FALSE(app::runtime_config(o).mixer);

    app::Options m;
    ASSERT_TRUE(parse({"--headless", "--audio", "mixer"}, m, error)) << error;
    EXPECT_TRUE(app::runtime_config(m).mixer);
    EXPECT_TRUE(app::runtime_config(m).headless);

    app::Options r;
    // The same options in the other order: the audio choice holds whether it comes before or after
    // --headless.
    ASSERT_TRUE(parse({"--audio", "record", "--headless"}, r, error)) << error;
    EXPECT_FALSE(app::runtime_config(r).mixer);

    app::Options bad;
    EXPECT_FALSE(parse({"--headless", "--audio", "loud"}, bad, error));
    EXPECT_NE(error.find("--audio"), std::string::npos) << error;
    // An option that lacks its value is refused too.
    EXPECT_FALSE(parse({"--audio"}, bad, error));
}

}  // namespace
