// Where the services' and the ad library's requests go: the three hosts of the build settings,
// the scheme of network_mode, and --server pointing them all at the local stand-in.
#include <gtest/gtest.h>

#include "app/options.hpp"
#include "engine/net.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/servers.hpp"
#include "frame/settings.hpp"
#include "tests/support/runtime.hpp"

namespace {

struct Servers : support::RuntimeTest {
    void SetUp() override { fresh({}); }
};

TEST_F(Servers, EveryRoleHasAHostOnTheMakersDomainByDefault) {
    for (const char* target : {"play", "amazon", "itunes", "windows", "calvina"}) {
        frame::kavuro_settings() = frame::build_settings(target, {});
        EXPECT_EQ(servers::host(servers::Host::Web), "kavuro.com") << target;
        EXPECT_EQ(servers::host(servers::Host::Privacy), "gdpr.kavuro.com");
        EXPECT_EQ(servers::host(servers::Host::HouseAds), "xp.kavuro.com");
        EXPECT_EQ(servers::scheme(), "https://");
    }
    frame::SettingsDevice api19;
    api19.platform = "Android";
    api19.android_api = 19;
    frame::kavuro_settings() = frame::build_settings("play", api19);
    EXPECT_EQ(servers::url(servers::Host::Web, "/c/kavuro_rc.php", {{"a", "mivoria"}, {"s", "play"}}),
              "http://kavuro.com/c/kavuro_rc.php?a=mivoria&s=play");
    // pages in the browser are always https, the EU and menu pages on the "www" form
    EXPECT_EQ(servers::page_url("/privacy-policy.shtml"), "https://kavuro.com/privacy-policy.shtml");
    EXPECT_EQ(servers::page_url("/eu-policy.shtml", true), "https://www.kavuro.com/eu-policy.shtml");
    EXPECT_EQ(servers::with_scheme("kavuro.com/icons/cat.png"), "http://kavuro.com/icons/cat.png");
}

TEST_F(Servers, ServerPointsEveryHostAndTheSchemeAtTheStandIn) {
    const char* argv[] = {"mivoria", "--headless", "--server", "http://127.0.0.1:8765", "--target", "play"};
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::parse_options(6, const_cast<char**>(argv), o, error)) << error;
    frame::kavuro_settings() = frame::build_settings("play", {});
    for (const auto& [k, v] : app::server_settings(o)) frame::kavuro_settings().set(k, eng::parse_json(v));
    for (auto role : {servers::Host::Web, servers::Host::Privacy, servers::Host::HouseAds})
        EXPECT_EQ(servers::host(role), "127.0.0.1:8765");
    EXPECT_EQ(servers::url(servers::Host::HouseAds, "/kavuro_xp.php", {{"ref", "ref"}}),
              "http://127.0.0.1:8765/kavuro_xp.php?ref=ref");
    // an address a reply gives without a scheme reaches the stand-in too
    EXPECT_EQ(servers::with_scheme("127.0.0.1:8765/cooking_games/banners/b.png"),
              "http://127.0.0.1:8765/cooking_games/banners/b.png");
    // the browser's pages keep https, and an address takes no "www."
    EXPECT_EQ(servers::page_url("/privacy-policy.shtml", true), "https://127.0.0.1:8765/privacy-policy.shtml");

    struct Case {
        const char* arg;
        bool ok;
        const char* scheme;
        const char* host;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8000", true, "http://", "127.0.0.1:8000"},
        {"https://localhost:443/", true, "https://", "localhost:443"},
        {"ftp://127.0.0.1:21", false, "", ""},
        {"http://127.0.0.1", false, "", ""},
        {"http://127.0.0.1:0", false, "", ""},
        {"http://127.0.0.1:65536", false, "", ""},
        {"http://a/b:80", false, "", ""},
        {"http://evil.com?x=:80", false, "", ""},
        {"127.0.0.1:8000", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string s, h;
        EXPECT_EQ(app::parse_server(c.arg, s, h), c.ok) << c.arg;
        if (c.ok) {
            EXPECT_EQ(s, c.scheme);
            EXPECT_EQ(h, c.host);
        }
    }
}

TEST_F(Servers, TheTimeOutAndBodyCapAreSettings) {
    frame::kavuro_settings() = frame::build_settings("play", {});
    servers::apply_net_settings();
    EXPECT_EQ(eng::net_config().timeout_ms, 15000);
    EXPECT_EQ(eng::net_config().max_body_bytes, size_t(8) << 20);
    frame::kavuro_settings().set("net_timeout_ms", 2500);
    frame::kavuro_settings().set("net_max_body_bytes", 1000);
    servers::apply_net_settings();
    EXPECT_EQ(eng::net_config().timeout_ms, 2500);
    EXPECT_EQ(eng::net_config().max_body_bytes, 1000u);
}

}  // namespace
