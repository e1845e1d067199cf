// The rate dialog: its store in "options.data", its schedule on the wall clock (first day, later
// days, never again) and its answers, given through the driver's alert commands.
#include <gtest/gtest.h>

#include "app/driver.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "frame/database.hpp"
#include "frame/globals.hpp"
#include "frame/load_save.hpp"
#include "frame/rate_dialog.hpp"
#include "frame/settings.hpp"
#include "frame/utils.hpp"
#include "tests/frame/value_print.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

constexpr long long kDay = 86400;

struct RateDialog : support::RuntimeTest {
    std::unique_ptr<app::Driver> driver;
    void start(const std::string& target, bool gates_open = true, long long first_run_ago = 0) {
        fresh(support::target_options(target));
        frame::kavuro_settings().set("rateDialog", gates_open);  // as a remote configuration reply sets it
        utils::showRateDialog() = gates_open;
        frame::session() = Value::record({{"music", true}, {"sound", true}});
        frame::session().set("first_run", double(now() - first_run_ago));
        driver = std::make_unique<app::Driver>(eng::Screen::headless());
    }
    void TearDown() override {
        driver.reset();
        RuntimeTest::TearDown();
    }
    static long long now() { return eng::rt().wall_seconds(); }
    static void pass(long long seconds) { eng::rt().move_wall_clock(seconds); }
    Value drive(const std::string& line) {
        bool quit = false;
        return eng::parse_json(driver->execute(line, quit));
    }
    Value options() { return load_save::Load(database::kOptionsFile); }
};

TEST_F(RateDialog, WithTheGateClosedTheFileIsMadeAndNothingShows) {
    for (auto [gate, setting] : {std::pair{false, true}, {true, false}, {false, false}}) {
        start("play", true, 3 * kDay);
        utils::showRateDialog() = gate;
        frame::kavuro_settings().set("rateDialog", setting);
        EXPECT_FALSE(utils::rateDialog());
        EXPECT_EQ(drive("alert"), Value());
        EXPECT_EQ(options(),
                  Value::record({{"rate_dialog_first_show_date", double(now())}, {"rate_dialog_choice", 1}}));
        EXPECT_FALSE(frame::session().has("first_day_rate")) << "the trigger is not looked at behind a closed gate";
    }
    // A release target as built: the setting is off, the file is written all the same.
    start("calvina", false);
    utils::showRateDialog() = true;
    EXPECT_FALSE(utils::rateDialog());
    EXPECT_TRUE(eng::file_exists("options.data"));
}

TEST_F(RateDialog, FirstDayTriggerThenRemindLaterWaitsADay) {
    start("play", true, 2 * kDay);
    ASSERT_TRUE(utils::rateDialog()) << "the first-day trigger shows it on a file made today";
    EXPECT_EQ(frame::session()["first_day_rate"], Value(1));
    EXPECT_EQ(utils::loadTable("session.dat")["first_day_rate"], Value(1)) << "the session is saved";
    Value shown = drive("alert");
    EXPECT_EQ(shown["title"].as_text(), "Rate Mivoria");
    EXPECT_EQ(shown["message"].as_text(),
              "If you enjoy using Mivoria, would you mind taking a moment to rate it? It wouldn't take more than a "
              "minute. Thanks for your support!");
    EXPECT_EQ(shown["buttons"], Value::list({"Rate", "Remind me later"}));

    pass(30);
    EXPECT_EQ(drive("answer 2"), Value::record({{"ok", true}}));
    EXPECT_EQ(options()["rate_dialog_choice"], Value(1));
    EXPECT_EQ(options()["rate_dialog_first_show_date"], Value(double(now())));
    EXPECT_EQ(drive("urls"), Value::list());

    // The wait starts again from the answer: due exactly one day after it.
    struct Step {
        long long pass;
        bool shows;
    };
    for (auto [seconds, shows] : {Step{0, false}, Step{kDay - 1, false}, Step{1, true}}) {
        pass(seconds);
        EXPECT_EQ(utils::rateDialog(), shows) << seconds;
    }
    EXPECT_EQ(eng::open_alerts().size(), 1u);
}

TEST_F(RateDialog, RateOpensTheStorePageAndEndsTheDialogForGood) {
    // rate_after_first_run is made longer than a day so that the trigger fires after the answer.
    start("play", true, 0);
    frame::kavuro_settings().set("rate_after_first_run", 3 * kDay);
    EXPECT_FALSE(utils::rateDialog()) << "a file made now is not due";
    pass(kDay);
    ASSERT_TRUE(utils::rateDialog()) << "due a day after the file was made";
    EXPECT_FALSE(frame::session().has("first_day_rate"));
    EXPECT_EQ(drive("answer 1"), Value::record({{"ok", true}}));
    EXPECT_EQ(drive("urls"), Value::list({frame::kavuro_settings()["ReviewURL"]}));
    EXPECT_FALSE(frame::kavuro_settings()["ReviewURL"].as_text().empty());
    EXPECT_EQ(options()["rate_dialog_choice"], Value(2));

    for (int day = 0; day < 5; ++day) {
        pass(kDay);
        EXPECT_FALSE(utils::rateDialog()) << day;
    }
    EXPECT_EQ(frame::session()["first_day_rate"], Value(1)) << "the trigger is used up all the same";
    EXPECT_EQ(drive("alert"), Value());
}

TEST_F(RateDialog, AnswersByTarget) {
    struct Case {
        const char* target;
        const char* answer;
        Value choice;  // stored afterwards
        size_t urls;   // addresses opened
    };
    const Case cases[] = {
        {"play", "answer 1", 2, 1},    {"itunes", "answer 1", 2, 1},
        {"calvina", "answer 1", 2, 0},  // no store page: nothing to open, the answer is kept
        {"play", "answer 2", 1, 0},    {"play", "answer cancel", 1, 0},
    };
    for (const auto& c : cases) {
        start(c.target, true, 2 * kDay);
        ASSERT_TRUE(utils::rateDialog()) << c.target;
        const long long shown_at = now();
        pass(100);
        drive(c.answer);
        EXPECT_EQ(options()["rate_dialog_choice"], c.choice) << c.target << " " << c.answer;
        const bool stored = std::string(c.answer) != "answer cancel";
        EXPECT_EQ(options()["rate_dialog_first_show_date"], Value(double(stored ? now() : shown_at))) << c.answer;
        EXPECT_EQ(drive("urls").size(), c.urls) << c.target << " " << c.answer;
    }
}

TEST_F(RateDialog, AFileThatCannotBeMadeOrReadShowsNothing) {
    start("play", true, 2 * kDay);
    eng::inject_write_fault(eng::WriteFault::BeforeRename);
    EXPECT_FALSE(utils::rateDialog());
    EXPECT_FALSE(eng::file_exists("options.data"));
    EXPECT_EQ(frame::session()["first_day_rate"], Value(1))
        << "the trigger fires once whether or not the alert can show";

    // A damaged file: no choice, or a choice without a date.
    for (const char* text : {"garbage", "rate_dialog_choice<=>1~"}) {
        start("play", true, 0);
        ASSERT_TRUE(eng::write_file("options.data", text));
        pass(10 * kDay);
        frame::session().set("first_day_rate", 1);
        EXPECT_FALSE(utils::rateDialog()) << text;
        EXPECT_EQ(eng::read_file("options.data").value_or(""), text) << "the call leaves an existing file alone";
    }
}

TEST_F(RateDialog, TheStoreReadsAndWritesBothValues) {
    start("calvina", false);
    EXPECT_TRUE(database::getRateDialog().choice.is_nil());
    EXPECT_TRUE(database::getRateDialog().date.is_nil());
    EXPECT_TRUE(database::new_());
    const Value made = options();
    pass(500);
    EXPECT_TRUE(database::new_());
    EXPECT_EQ(options(), made) << "an existing file is kept";
    EXPECT_TRUE(database::setRateDialog(2, 1234));
    EXPECT_EQ(database::getRateDialog().choice, Value(2));
    EXPECT_EQ(database::getRateDialog().date, Value(1234));
    EXPECT_EQ(eng::read_file("options.data").value_or(""),
              "rate_dialog_first_show_date<=>1234~rate_dialog_choice<=>2~");
    ASSERT_TRUE(eng::delete_file("options.data"));
    EXPECT_TRUE(database::setRateDialog(1, 99));  // a missing file is made afresh
    EXPECT_EQ(database::getRateDialog().choice, Value(1));
}

}  // namespace
