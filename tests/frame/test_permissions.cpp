// The storage permission request on each platform, answered through the recorded platform side.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/lib_permissions.hpp"
#include "frame/settings.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

struct Permissions : support::RuntimeTest {
    std::vector<Value> events;
    void start(const std::string& platform, const std::string& env, Value api, bool debug = false) {
        support::RuntimeOptions o = support::target_options("play");
        o.debug = debug;
        if (platform != "Linux") o.device = platform;  // Linux is the simulator's own
        o.environment = env;
        o.android_api = api;
        fresh(o);
        events.clear();
        eng::rt().events.add("gotStoragePermissionEvent", [this](const Value& e) { events.push_back(e); });
        eng::console().take();
    }
};

TEST_F(Permissions, AllowedWithoutAskingOrAsked) {
    struct Case {
        const char* platform;
        const char* env;
        Value api;
        std::vector<std::string> granted;
        bool allowed;  // true at once; otherwise the request opens
    };
    const Case cases[] = {
        {"iPhone OS", "device", Value(), {}, true},
        {"Android", "simulator", 30, {}, true},
        {"Linux", "simulator", Value(), {}, true},
        {"Android", "device", 22, {}, true},
        {"Android", "device", 23, {"android.permission.WRITE_EXTERNAL_STORAGE"}, true},
        {"Android", "device", 30, {"Camera", "Storage"}, true},
        {"Android", "device", 23, {}, false},
        {"Android", "device", 33, {"Camera"}, false},
        {"Android", "device", Value(), {}, false},
    };
    for (const auto& c : cases) {
        start(c.platform, c.env, c.api);
        lib_permissions::granted_permissions() = c.granted;
        auto r = lib_permissions::check_storage();
        EXPECT_EQ(r.has_value(), c.allowed) << c.platform << " " << c.api.to_string();
        if (r) {
            EXPECT_TRUE(*r);
        }
        EXPECT_EQ(lib_permissions::request_open(), !c.allowed);
        EXPECT_EQ(lib_permissions::requests().size(), c.allowed ? 0u : 1u);
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(Permissions, GrantingAnnouncesOnceAndRefusingSaysNothing) {
    start("Android", "device", 30, true);
    EXPECT_FALSE(lib_permissions::check_storage());
    ASSERT_EQ(lib_permissions::requests().size(), 1u);
    const auto& q = lib_permissions::requests()[0];
    EXPECT_EQ(q.permission, "android.permission.WRITE_EXTERNAL_STORAGE");
    EXPECT_EQ(q.urgency, "Critical");
    EXPECT_EQ(q.rationale_title, "Write external storage required");
    EXPECT_EQ(q.rationale_text, "This app needs to access your external storage to save image! Re-request now?");
    EXPECT_EQ(q.settings_redirect_title, "Alert");
    EXPECT_EQ(q.settings_redirect_text,
              "Without the ability to access external storage, this app can't function properly. Please grant write "
              "external storage within Settings.");
    EXPECT_TRUE(lib_permissions::answer_request({}));
    EXPECT_TRUE(events.empty()) << "a refusal dispatches nothing";
    EXPECT_FALSE(lib_permissions::answer_request({"Storage"})) << "no request open";

    EXPECT_FALSE(lib_permissions::check_storage());
    EXPECT_TRUE(lib_permissions::answer_request({"Storage"}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["status"].as_text(), "approved");
    EXPECT_TRUE(lib_permissions::check_storage().value_or(false)) << "granted from now on";
    EXPECT_EQ(events.size(), 1u);

    auto log = eng::console().take();
    auto has = [&](const std::string& tail) {
        for (auto& l : log)
            if (l.rfind("LIB_PERMISSIONS (", 0) == 0 && l.size() >= tail.size() &&
                l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        return false;
    };
    for (const char* l : {"check", "NATIVE POPUP", "appPermissionsListener >>>> ", "gotStoragePermission : false",
                          "gotStoragePermission : true", "grantedPermissions[1]Storage", "FOUND PERMISSION"})
        EXPECT_TRUE(has(l)) << l;
    // Release builds stay quiet.
    start("Android", "device", 30, false);
    lib_permissions::check_storage();
    EXPECT_TRUE(eng::console().take().empty());
}

}  // namespace
