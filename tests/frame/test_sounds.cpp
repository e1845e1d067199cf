// The sound bank: its table of keys and files per target, the music the start-up plays, the
// player's switches written to the session, effect volumes, reserved channels and stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/audio.hpp"
#include "engine/files.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/main.hpp"
#include "frame/settings.hpp"
#include "frame/sounds.hpp"
#include "frame/toggle.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

namespace fs = std::filesystem;

struct SoundBank : support::RuntimeTest {
    std::vector<std::string> writes;
    // A target's settings in the environment asked, and the session file's writes observed.
    void fresh(const std::string& target = "calvina", const std::string& env = "simulator") {
        support::RuntimeOptions o = support::target_options(target);
        o.environment = env;
        RuntimeTest::fresh(o);
        writes.clear();
        eng::observe_writes([this](std::string_view name, std::string_view data) {
            if (name == "session.dat") writes.emplace_back(data);
        });
    }
    void load(Value session) {
        frame::globals().session = std::move(session);
        sounds::load();
        eng::audio().take_log();
    }
    // The start function itself, with a session file written beforehand.
    void start(const std::string& session_text) {
        fresh();
        FILE* f = std::fopen((docs + "/session.dat").c_str(), "w");
        std::fputs(session_text.c_str(), f);
        std::fclose(f);
        frame::main_load(frame::MainOptions{});
        eng::rt().advance(300);
    }
    static std::vector<Value> events(const std::vector<Value>& log, const std::string& kind) {
        std::vector<Value> out;
        for (const auto& e : log)
            if (e["event"].as_text() == kind) out.push_back(e);
        return out;
    }
};

TEST_F(SoundBank, TableOfFiftyNineKeys) {
    fresh();
    const auto& table = sounds::sounds_def();
    ASSERT_EQ(table.size(), 59u);
    std::set<std::string> keys;
    for (const auto& [k, d] : table) keys.insert(k);
    EXPECT_EQ(keys.size(), 59u) << "no key twice";
    struct Case {
        std::string key, file;
        double volume;
    } cases[] = {
        {"step_complete", "sfx/full1.caf", 1},         {"dialog", "sfx/snd_generic.caf", 1},
        {"germ_jump_2", "sfx/cs5_zlobci1.caf", 0.3},   {"germ_jump_4", "sfx/cs5_zlobci3.caf", 0.3},
        {"ultrasound_on", "sfx/sc8_us_beep.caf", 0.5}, {"mouth_spray", "sfx/cs5_spray1.wav", 1},
        {"hook_start", "sfx/sc7_lifter_start.caf", 1}, {"mouth_germ_splash_5", "sfx/cs5_zlobec_zmazek4.caf", 1},
    };
    for (const auto& c : cases) {
        const sounds::SoundDef* d = sounds::find_def(c.key);
        ASSERT_TRUE(d) << c.key;
        EXPECT_EQ(d->filename, c.file);
        EXPECT_DOUBLE_EQ(d->volume, c.volume);
    }
    EXPECT_FALSE(sounds::find_def("germ_jump_1")) << "the numbered families start at 2";
    EXPECT_FALSE(sounds::find_def("mouth_germ_splash_1"));
}

TEST_F(SoundBank, SuffixByTargetAndEnvironment) {
    struct Case {
        std::string target, env, suffix;
    } cases[] = {{"calvina", "simulator", ".caf"}, {"play", "simulator", ".caf"}, {"itunes", "device", ".caf"},
                 {"play", "device", ".ogg"},       {"amazon", "device", ".ogg"},  {"windows", "device", ".ogg"},
                 {"calvina", "device", ".ogg"}};
    for (const auto& c : cases) {
        fresh(c.target, c.env);
        EXPECT_EQ(sounds::find_def("bush")->filename, "sfx/sc1_bush" + c.suffix) << c.target << " " << c.env;
        EXPECT_EQ(sounds::find_def("mouth_spray")->filename, "sfx/cs5_spray1.wav") << c.target << " " << c.env;
    }
}

TEST_F(SoundBank, EveryFileIsInTheBuiltResources) {
    const std::string res = MIVORIA_RES_DIR;
    if (!fs::exists(res + "/sfx")) GTEST_SKIP() << "no built sounds in " << res;
    for (const std::string env : {"simulator", "device"}) {
        fresh("play", env);
        for (const auto& [key, d] : sounds::sounds_def())
            EXPECT_TRUE(fs::exists(res + "/" + d.filename)) << key << ": " << d.filename;
        for (const std::string base : {"snd_generic", "bg_music"})
            EXPECT_TRUE(fs::exists(res + "/sfx/" + base + (env == "simulator" ? ".caf" : ".ogg")));
    }
}

TEST_F(SoundBank, StartUpPlaysTheMusicPausedWhenMusicIsOff) {
    start(R"({"music": false, "sound": true})");
    auto log = eng::audio().take_log();
    auto plays = events(log, "play");
    ASSERT_EQ(plays.size(), 1u);
    const Value& music = plays[0];
    EXPECT_EQ(music["key"].as_text(), "bg_music");
    EXPECT_EQ(music["loops"].as_int(), -1);
    EXPECT_DOUBLE_EQ(music["fade_in"].as_number(), 3000);
    EXPECT_DOUBLE_EQ(music["volume"].as_number(), 0.4);
    int ch = music["channel"].as_int();
    EXPECT_GT(ch, 2) << "reserved channels are never chosen";
    EXPECT_EQ(sounds::bg_music_channel(), ch);
    EXPECT_EQ(sounds::channels()["bgMusic"].as_int(), ch);
    EXPECT_TRUE(eng::audio().is_paused(ch)) << "paused at once";
    EXPECT_EQ(eng::audio().reserved_channels(), 2);
    EXPECT_DOUBLE_EQ(eng::audio().master_volume(), 1);

    // The music button: the session is written on every call, also with the same state.
    toggle::Params tp;
    tp.onText = "on";
    tp.offText = "off";
    tp.state = false;
    auto button = toggle::new_toggle(tp);
    writes.clear();
    button->setState(true);
    EXPECT_TRUE(sounds::toggleMusic(*button));
    EXPECT_TRUE(eng::audio().is_playing(ch));
    EXPECT_TRUE(sounds::toggleMusic(true));
    EXPECT_TRUE(eng::audio().is_playing(ch));
    EXPECT_FALSE(sounds::toggleMusic(false));
    EXPECT_FALSE(sounds::toggleMusic(false));
    EXPECT_TRUE(eng::audio().is_paused(ch));
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(eng::parse_json(writes.back())["music"], Value(false));
    EXPECT_EQ(eng::parse_json(writes.front())["music"], Value(true));
    EXPECT_EQ(events(eng::audio().take_log(), "play").size(), 0u) << "the music is never restarted";
}

TEST_F(SoundBank, MissingKeysPlayMusicButNoEffects) {
    start(R"({"first_run": 5})");
    int ch = sounds::bg_music_channel();
    ASSERT_GT(ch, 0);
    EXPECT_TRUE(eng::audio().is_playing(ch));
    EXPECT_FALSE(sounds::sound_on());
    EXPECT_EQ(sounds::play_sound("tick"), 0);
    EXPECT_EQ(sounds::buttonSound(), 0);
    EXPECT_TRUE(sounds::toggleSound(true));
    EXPECT_EQ(frame::session()["sound"], Value(true));
    EXPECT_GT(sounds::buttonSound(), 0);
}

TEST_F(SoundBank, EffectVolumesAndChannels) {
    fresh();
    load(Value::record({{"music", true}, {"sound", true}}));
    struct Case {
        std::string name;
        std::optional<double> volume;
        bool plays;
        double heard;
    } cases[] = {
        {"germ_jump_2", std::nullopt, true, 0.3},
        {"germ_jump_2", 1, true, 1},
        {"tick", 0, true, 0},
        {"ultrasound_on", std::nullopt, true, 0.5},
        {"button_sound", std::nullopt, true, 1},
        {"germ_jump_1", std::nullopt, false, 0},
        {"bg_music", 0.2, true, 0.2},
    };
    for (const auto& c : cases) {
        int ch = sounds::play_sound(c.name, c.volume);
        auto plays = events(eng::audio().take_log(), "play");
        ASSERT_EQ(plays.size(), c.plays ? 1u : 0u) << c.name;
        if (!c.plays) {
            EXPECT_EQ(ch, 0);
            continue;
        }
        EXPECT_EQ(plays[0]["channel"].as_int(), ch);
        EXPECT_EQ(plays[0]["key"].as_text(), c.name);
        EXPECT_DOUBLE_EQ(plays[0]["volume"].as_number(), c.heard) << c.name;
        eng::audio().stop(ch);
    }
    // Thirty free channels; the two reserved ones are never handed out.
    std::set<int> used;
    for (int i = 0; i < 30; ++i) used.insert(sounds::play_sound("ear_ambient", std::nullopt, -1));
    EXPECT_EQ(used.size(), 30u);
    EXPECT_EQ(*used.begin(), 3);
    EXPECT_EQ(sounds::play_sound("tick"), 0) << "no channel left";
    EXPECT_EQ(sounds::buttonSound(), 0);
    sounds::toggleSound(false);
    sounds::stop();
    EXPECT_EQ(sounds::play_sound("tick"), 0) << "effects off";
}

TEST_F(SoundBank, StopCanKeepTheMusic) {
    fresh();
    load(Value::record({{"music", true}, {"sound", true}}));
    int music = sounds::bgMusic("bg_music", 0.4);
    int effect = sounds::play_sound("ear_ambient", std::nullopt, -1);
    ASSERT_GT(music, 0);
    ASSERT_GT(effect, 0);
    sounds::stop(1, true);
    EXPECT_TRUE(eng::audio().is_playing(music));
    EXPECT_FALSE(eng::audio().is_busy(effect));
    effect = sounds::play_sound("ear_ambient", std::nullopt, -1);
    sounds::stop(1);
    EXPECT_FALSE(eng::audio().is_busy(music));
    EXPECT_FALSE(eng::audio().is_busy(effect));
    // A second start fades the playing music out and takes another channel.
    music = sounds::bgMusic();
    eng::audio().take_log();
    int again = sounds::bgMusic();
    EXPECT_NE(again, music);
    auto fades = events(eng::audio().take_log(), "fade");
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0]["channel"].as_int(), music);
    EXPECT_DOUBLE_EQ(fades[0]["ms"].as_number(), 1000);
    EXPECT_EQ(sounds::bg_music_channel(), again);
    sounds::destroy();
    EXPECT_TRUE(sounds::loaded_sounds().empty());
    EXPECT_EQ(sounds::play_sound("tick"), 0);
}

}  // namespace
