// The driver's view of what leaves the game: requests, custom events, analytics, notifications
// and the simulated native plug-ins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/driver.hpp"
#include "tests/app/driver_commands_fixture.hpp"
#include "app/net_commands.hpp"
#include "engine/net.hpp"
#include "engine/notifications.hpp"
#include "engine/plugins.hpp"
#include "engine/runtime.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"
#include "frame/settings.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Checks the driver commands that report outgoing activity: requests, custom events, analytics,
// notifications and plug-in calls. Each test acts through the engine or the game's own functions,
// then asks the driver what was recorded. The net recorders are installed in the before_driver
// hook, and nothing done earlier than that could appear in their answers. Requests, events and
// logged analytics are emptied by reading, so a second identical command answers an empty list.
struct NetCommands : DriverCommandsTest {
    NetCommands() : DriverCommandsTest("net-commands") {}
    void before_driver() override { app::install_net_recorders(); }
};

TEST_F(NetCommands, RequestsAndEventsAreTakenSinceTheLastCall) {
    // In place before the request goes out, so the reply comes from the script and not from a real
    // connection.
    auto& tr = use_scripted_transport();
    tr.script("http://127.0.0.1:9/c/kavuro_rc.php", {200, {}, "{}", "", 0});
    http_get("http://127.0.0.1:9/c/kavuro_rc.php?a=mivoria&s=play", [](const Response&) {});
    rt().events.dispatch("remote_config_event", Value::record({{"status", "refresh"}, {"rateDialog", true}}));
    rt().events.system("applicationSuspend");  // not a custom event
    run("wait 100");                           // frames: no enterFrame in the record
    // The address is reported whole, with its query, although the script was registered without
    // one.
    EXPECT_EQ(to_json(run("requests")), R"(["http://127.0.0.1:9/c/kavuro_rc.php?a=mivoria&s=play"])");
    EXPECT_EQ(to_json(run("requests")), "[]");
    // The event's name is added to the record after the fields it was dispatched with.
    EXPECT_EQ(to_json(run("events")), R"([{"status":"refresh","rateDialog":true,"name":"remote_config_event"}])");
    EXPECT_EQ(to_json(run("events")), "[]");
    // The command takes no argument, and an extra word is an error rather than being ignored.
    EXPECT_TRUE(run("events now").has("error"));
}

TEST_F(NetCommands, AnalyticsShowWhatTheGameLoggedAlsoWithoutClients) {
    frame::kavuro_settings() = frame::build_settings("calvina", {});  // no ads: nothing is sent
    utils::logEvent("ads_kavuro", "interstitial_show", "mivoria");
    Value a = run("analytics");
    ASSERT_EQ(a["logged"].size(), 1u);
    EXPECT_EQ(a["logged"].at(0)["category"], Value("ads_kavuro"));
    // An event is listed even when no client took it; "sent" tells the two cases apart.
    EXPECT_EQ(a["logged"].at(0)["sent"], Value(false));
    EXPECT_EQ(a["firebase"].size(), 0u);
    EXPECT_EQ(run("analytics")["logged"].size(), 0u);
}

TEST_F(NetCommands, NotificationsShowWhatIsScheduled) {
    local_notifications().schedule(3600, Value::record({{"alert", "Help your pets"}}));
    // Setting the badge adds nothing to the scheduled list, which still holds one entry.
    local_notifications().set_badge(0);
    Value n = run("notifications");
    ASSERT_EQ(n["scheduled"].size(), 1u);
    EXPECT_EQ(n["scheduled"].at(0)["delay"], Value(3600));
    EXPECT_EQ(n["scheduled"].at(0)["options"]["alert"], Value("Help your pets"));
    // The "android" part is missing until the notification plug-in has been installed.
    EXPECT_FALSE(n.has("android"));
    run("plugin install plugin.kavuro.notifications_v2");
    auto android = require_plugin(plugin_names::kNotifications);
    android->call("schedule_notification", {Value::record({{"text", "old"}, {"delay", 60}})});
    // Clears the "old" entry, so the list read below holds just the notification scheduled after
    // it.
    android->call("cancel_all", {});
    android->call("schedule_notification", {Value::record({{"text", "Cure a kitty"}, {"delay", 3600}})});
    EXPECT_EQ(to_json(run("notifications")["android"]), R"([{"text":"Cure a kitty","delay":3600}])");
}

TEST_F(NetCommands, APluginInstalledByScriptAnswersAndLogsItsCalls) {
    {
        // The streams live in their own block, so they are closed and their text is on disk before
        // the install command reads it.
        std::ofstream f(dir / "admob.json");
        f << R"({"functions": {"isLoaded": {"result": true}}})";
        std::ofstream g(dir / "bad.json");
        g << "{not json";
    }
    // Null before the install and again after the uninstall, so the plug-in found in between comes
    // from the script.
    EXPECT_EQ(require_plugin("plugin.kavuro.lib_ads.admob"), nullptr);
    EXPECT_TRUE(run("plugin install plugin.kavuro.lib_ads.admob " + (dir / "admob.json").string())["ok"].is_true());
    auto p = require_plugin("plugin.kavuro.lib_ads.admob");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->offers("isLoaded"));
    // A function the script doesn't name is not offered.
    EXPECT_FALSE(p->offers("show"));
    EXPECT_EQ(p->call("isLoaded", {"interstitial"}), Value(true));
    EXPECT_EQ(to_json(run("plugin calls plugin.kavuro.lib_ads.admob")),
              R"([{"function":"isLoaded","args":["interstitial"]}])");
    // Neither a file with broken JSON nor a path with no file installs anything; both answer an
    // error.
    EXPECT_TRUE(run("plugin install x " + (dir / "bad.json").string()).has("error"));
    EXPECT_TRUE(run("plugin install x " + (dir / "missing.json").string()).has("error"));
    EXPECT_TRUE(run("plugin calls kavuroLib").has("error"));
    EXPECT_TRUE(run("plugin").has("error"));
    EXPECT_TRUE(run("plugin uninstall plugin.kavuro.lib_ads.admob")["ok"].is_true());
    EXPECT_EQ(require_plugin("plugin.kavuro.lib_ads.admob"), nullptr);
}

}  // namespace
