// Audio: channels, loops, fades, pause, volumes and completions on the recorder (virtual clock),
// plus one smoke test of the real mixer on SDL's dummy audio driver.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/game.hpp"
#include "engine/audio.hpp"
#include "engine/runtime.hpp"

namespace fs = std::filesystem;
using eng::audio;
using eng::AudioEnd;
using eng::PlayOptions;
using eng::rt;
using eng::Value;

namespace {

// A tone of ms milliseconds at 8 kHz, so that its length is exact in frames.
void write_tone(const fs::path& p, double ms, int format) {
    // A failed open ends only this helper, because ASSERT returns from the function it stands in;
    // that is also why the helper returns void.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // 8000 frames a second are 8 per millisecond, so 300 ms become 2400 frames. A fractional
    // product is cut down to whole frames.
    std::vector<short> s(size_t(ms * 8));
    for (size_t i = 0; i < s.size(); ++i) s[i] = short(8000 * std::sin(double(i) * 0.3));
    sf_writef_short(f, s.data(), sf_count_t(s.size()));
    sf_close(f);
}

// Collects the ends of plays in the order they are reported. The listener keeps a pointer to this
// object, so it has to stay in place for as long as a play can still report to it. One Ends may
// serve several plays, and its count then runs on across them.
struct Ends {
    std::vector<AudioEnd> got;
    eng::AudioListener listener() {
        return [this](const AudioEnd& e) { got.push_back(e); };
    }
};

// Shortens each log entry to "event:channel", such as "stop:5", so that a test can compare the
// order of events without their other fields.
std::vector<std::string> events_of(const std::vector<Value>& log) {
    std::vector<std::string> out;
    for (auto& r : log) out.push_back(r["event"].as_text() + ":" + eng::number_to_string(r["channel"].as_number()));
    return out;
}

class AudioTest : public ::testing::Test {
  protected:
    fs::path dir;
    // The process id in the folder name keeps test processes that run at the same time apart. The
    // files are written before the runtime is reset onto that folder, and each test starts with a
    // fresh runtime.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("mivoria-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir / "sfx");
        write_tone(dir / "sfx" / "beep.wav", 300, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        write_tone(dir / "sfx" / "long.wav", 1000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        std::ofstream(dir / "sfx" / "bad.wav") << "this is no sound file";
        eng::RuntimeConfig cfg;
        cfg.headless = true;
        cfg.res_dir = dir.string();
        eng::Runtime::reset(cfg);
    }
    void TearDown() override {
        // The runtime that works on the folder is replaced before the folder goes. The error code
        // overload keeps a failed removal from throwing out of the teardown.
        eng::Runtime::reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(AudioTest, StopCompletesOnALaterTurnExactlyOnce) {
    auto beep = audio().load("sfx/beep.wav");
    ASSERT_TRUE(beep);
    EXPECT_NEAR(beep->duration_ms, 300, 0.01);
    Ends ends;
    int c = audio().play(beep, PlayOptions().with_listener(ends.listener()).with_key("dialog"));
    ASSERT_EQ(c, 1);
    EXPECT_TRUE(audio().is_playing(c));
    audio().stop(c);
    EXPECT_TRUE(ends.got.empty());  // never inside the call that stopped it
    EXPECT_FALSE(audio().is_busy(c));
    // Advancing by 0 runs a turn without moving the clock, which is enough to deliver an end that
    // is already waiting.
    rt().advance(0);
    ASSERT_EQ(ends.got.size(), 1u);
    EXPECT_EQ(ends.got[0].channel, c);
    EXPECT_FALSE(ends.got[0].completed);
    rt().advance(1000);  // the sound's own end time passes: nothing more
    EXPECT_EQ(ends.got.size(), 1u);
    audio().stop(c);  // a channel with no play: nothing
    rt().advance(20);
    EXPECT_EQ(ends.got.size(), 1u);

    // Two entries are the whole story: a stopped play logs "stop" with no "end" after it, and the
    // second stop, on an idle channel, logs nothing. Taking the log also empties it, as the last
    // check shows.
    auto log = audio().take_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(eng::to_json(log[0]),
              R"({"event":"play","key":"dialog","file":"sfx/beep.wav","channel":1,"loops":0,"volume":1})");
    EXPECT_EQ(eng::to_json(log[1]), R"({"event":"stop","channel":1,"file":"sfx/beep.wav"})");
    EXPECT_TRUE(audio().take_log().empty());
}

TEST_F(AudioTest, StoppingAllCompletesInChannelOrder) {
    auto s = audio().load("sfx/long.wav");
    std::vector<int> order;
    // The sounds loop without end, so none can finish by itself and the order seen comes from
    // stop_all alone.
    for (int i = 0; i < 3; ++i)
        audio().play(
            s, PlayOptions().with_loops(-1).with_listener([&order](const AudioEnd& e) { order.push_back(e.channel); }));
    audio().stop_all();
    EXPECT_TRUE(order.empty());
    rt().advance(0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(AudioTest, PlaysEndAfterTheirPassesAndLoops) {
    // ends_at counts milliseconds from the start of the play, with -1 for a play that must not
    // end. loops counts the repeats after the first pass, so 2 gives 3 passes of 300 ms, or 900.
    struct Case {
        int loops;
        double fade_ms;
        double ends_at;
        bool completed;
    };
    const Case cases[] = {
        {0, 0, 300, true},      // once
        {2, 0, 900, true},      // three passes
        {-1, 0, -1, false},     // without end
        {-1, 200, 200, false},  // a fade-out ends a loop after its time
        {0, 1000, 300, true},   // a sound that runs out during its fade ended by itself
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("loops " + std::to_string(k.loops) + " fade " + std::to_string(k.fade_ms));
        eng::RuntimeConfig cfg;
        cfg.res_dir = dir.string();
        // A fresh runtime for each case starts the channels and the log over, so that the last log
        // entry belongs to this case.
        eng::Runtime::reset(cfg);
        auto beep = audio().load("sfx/beep.wav");
        Ends ends;
        int c = audio().play(beep, PlayOptions().with_loops(k.loops).with_listener(ends.listener()));
        ASSERT_GT(c, 0);
        if (k.fade_ms > 0) audio().fade_out(c, k.fade_ms);
        if (k.ends_at < 0) {
            // 20000 ms is more than 66 passes of the 300 ms sound.
            rt().advance(20000);
            EXPECT_TRUE(audio().is_playing(c));
            EXPECT_TRUE(ends.got.empty());
            continue;
        }
        // The end is bracketed by 20 ms on each side: a play due at 300 must still run at 280 and
        // be over at 320.
        rt().advance(k.ends_at - 20);
        EXPECT_TRUE(audio().is_playing(c));
        EXPECT_TRUE(ends.got.empty());
        rt().advance(40);
        EXPECT_FALSE(audio().is_busy(c));
        ASSERT_EQ(ends.got.size(), 1u);
        EXPECT_EQ(ends.got[0].completed, k.completed);
        rt().advance(2000);
        EXPECT_EQ(ends.got.size(), 1u);
        auto log = audio().take_log();
        ASSERT_FALSE(log.empty());
        // A finished fade logs "end" with completed false, unlike a direct stop, which logs
        // "stop".
        EXPECT_EQ(log.back()["event"].as_text(), "end");
        EXPECT_EQ(log.back()["completed"].as_bool(!k.completed), k.completed);
    }
}

TEST_F(AudioTest, ReservedChannelsAreNeverChosenAsFree) {
    auto s = audio().load("sfx/long.wav");
    // Reserving 2 sets channels 1 and 2 aside, so the search starts at 3. The loop below then
    // fills the rest, and each play must take the lowest free channel.
    EXPECT_EQ(audio().reserve_channels(2), 2);
    EXPECT_EQ(audio().find_free_channel(), 3);
    for (int want = 3; want <= eng::kAudioChannels; ++want)
        EXPECT_EQ(audio().play(s, PlayOptions().with_loops(-1)), want);
    EXPECT_EQ(audio().find_free_channel(), 0);
    EXPECT_EQ(audio().play(s), 0);  // every unreserved channel busy: nothing plays
    EXPECT_FALSE(audio().is_busy(1));
    EXPECT_EQ(audio().play(s, PlayOptions().with_channel(1)), 1);  // a reserved channel on request
    // An impossible channel number is refused with 0 and is not moved to some other channel.
    EXPECT_EQ(audio().play(s, PlayOptions().with_channel(33)), 0);
    audio().stop(7);
    EXPECT_EQ(audio().find_free_channel(), 7);
    // Channel 8 is paused and 7 is taken again, so the search could return only 8 if a paused
    // channel counted as free; 0 proves that it does not. The second stop of 7 finds nothing
    // playing.
    audio().pause(8);
    audio().stop(7);
    audio().play(s, PlayOptions().with_channel(7));
    EXPECT_EQ(audio().find_free_channel(), 0);  // a paused channel is not free
}

TEST_F(AudioTest, PlayingOnABusyChannelEndsTheEarlierPlay) {
    auto s = audio().load("sfx/long.wav");
    Ends first, second;
    audio().play(s, PlayOptions().with_channel(5).with_loops(-1).with_listener(first.listener()));
    audio().play(s, PlayOptions().with_channel(5).with_listener(second.listener()));
    // The replaced play reports like a stopped one: on the next turn and not completed. The log
    // below shows its "stop" before the new "play".
    rt().advance(0);
    ASSERT_EQ(first.got.size(), 1u);
    EXPECT_FALSE(first.got[0].completed);
    EXPECT_TRUE(second.got.empty());
    EXPECT_TRUE(audio().is_playing(5));
    EXPECT_EQ(events_of(audio().take_log()), (std::vector<std::string>{"play:5", "stop:5", "play:5"}));
}

TEST_F(AudioTest, ChannelVolumeStaysAcrossPlays) {
    auto s = audio().load("sfx/beep.wav");
    // The volume is set before anything plays on the channel and must survive both the play and
    // the stop that follow.
    audio().set_volume(4, 0.3);
    audio().play(s, PlayOptions().with_channel(4));
    audio().stop(4);
    audio().play(s, PlayOptions().with_channel(4));
    EXPECT_DOUBLE_EQ(audio().volume(4), 0.3);
    EXPECT_DOUBLE_EQ(audio().volume(5), 1);
    audio().set_volume(0, 0.5);  // no channel: the master volume stays
    EXPECT_DOUBLE_EQ(audio().master_volume(), 1);
    audio().set_master_volume(0.0001);
    audio().set_volume(6, 7);  // clamped
    EXPECT_DOUBLE_EQ(audio().volume(6), 1);
    auto log = audio().take_log();
    // The six are volume, play, stop, play, master_volume, volume. Setting the volume of channel 0
    // leaves no entry, and the clamped call on channel 6 leaves one.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(eng::to_json(log[0]), R"({"event":"volume","channel":4,"volume":0.3})");
    EXPECT_EQ(log[1]["volume"].as_number(), 0.3);
    EXPECT_EQ(log[3]["event"].as_text(), "play");
    EXPECT_EQ(log[3]["volume"].as_number(), 0.3);
    EXPECT_EQ(log[4]["event"].as_text(), "master_volume");
    EXPECT_DOUBLE_EQ(log[4]["volume"].as_number(), 0.0001);
}

TEST_F(AudioTest, PauseKeepsTheRemainingTime) {
    auto beep = audio().load("sfx/beep.wav");
    Ends ends;
    int c = audio().play(beep, PlayOptions().with_listener(ends.listener()));
    // 100 of the 300 ms are played here, which leaves 200. The 5000 ms in the pause do not count;
    // after the resume 180 more make 280, and the last 40 pass the end.
    rt().advance(100);
    audio().pause(c);
    audio().pause(c);  // already paused: nothing
    EXPECT_TRUE(audio().is_paused(c));
    EXPECT_FALSE(audio().is_playing(c));
    rt().advance(5000);
    EXPECT_TRUE(ends.got.empty());
    audio().resume(c);
    EXPECT_TRUE(audio().is_playing(c));
    rt().advance(180);  // 280 ms played
    EXPECT_TRUE(ends.got.empty());
    rt().advance(40);
    ASSERT_EQ(ends.got.size(), 1u);
    EXPECT_TRUE(ends.got[0].completed);
    // The second pause of the same channel leaves no entry.
    EXPECT_EQ(events_of(audio().take_log()), (std::vector<std::string>{"play:1", "pause:1", "resume:1", "end:1"}));
}

TEST_F(AudioTest, MissingAndBadFilesPlayNothing) {
    EXPECT_EQ(audio().load("sfx/bad.wav"), nullptr);
    EXPECT_EQ(audio().load(""), nullptr);
    EXPECT_EQ(audio().play(nullptr), 0);
    EXPECT_TRUE(audio().take_log().empty());

    // The recorder stands in for a file that is not there (runs without the built sounds).
    auto gone = audio().load("sfx/not_built.caf");
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->stand_in);
    EXPECT_EQ(gone->duration_ms, eng::kStandInSoundMs);

    // A released sound stops where it plays and plays no more.
    auto s = audio().load("sfx/long.wav");
    Ends ends;
    int c = audio().play(s, PlayOptions().with_loops(-1).with_listener(ends.listener()));
    // Release acts on the sound even though s still holds it: the channel is free at once, later
    // plays return 0, and the end arrives on the next turn as not completed.
    audio().release(s);
    EXPECT_FALSE(audio().is_busy(c));
    EXPECT_EQ(audio().play(s), 0);
    rt().advance(0);
    ASSERT_EQ(ends.got.size(), 1u);
    EXPECT_FALSE(ends.got[0].completed);
}

TEST_F(AudioTest, AListenerMayPlayAgainOnTheSameChannel) {
    auto beep = audio().load("sfx/beep.wav");
    int plays = 0;
    // The type is spelled out because the lambda hands itself on as the next listener, which an
    // auto variable could not do in its own initializer. It captures by reference, so it must
    // outlive the plays.
    std::function<void(const AudioEnd&)> again = [&](const AudioEnd& e) {
        if (++plays < 3) audio().play(beep, PlayOptions().with_channel(e.channel).with_listener(again));
    };
    audio().play(beep, PlayOptions().with_channel(9).with_listener(again));
    // The ends fall at 300, 600 and 900 ms, all inside this one advance, so plays started by a
    // listener must be timed within the same call. The third end raises plays to 3 and starts
    // nothing more.
    rt().advance(2000);
    EXPECT_EQ(plays, 3);
    EXPECT_FALSE(audio().is_busy(9));
}

TEST_F(AudioTest, DriverAnswersSoundsAndMusic) {
    auto music = audio().load("sfx/long.wav");
    int c = audio().find_free_channel();
    audio().set_volume(c, 0.4);
    audio().play(music, PlayOptions().with_channel(c).with_loops(-1).with_fade_in(3000).with_key("bg_music"));
    // Selects the channel that the "music" part of the answer describes; the play is still listed
    // among the sounds as well.
    audio().set_music_channel(c);
    audio().pause(c);

    Value answer;
    ASSERT_TRUE(app::extra_command({"sounds"}, answer));
    EXPECT_EQ(
        eng::to_json(answer),
        R"({"sounds":[{"event":"volume","channel":1,"volume":0.4},)"
        R"({"event":"play","key":"bg_music","file":"sfx/long.wav","channel":1,"loops":-1,"volume":0.4,"fade_in":3000},)"
        R"({"event":"pause","channel":1,"file":"sfx/long.wav"}],)"
        R"("music":{"channel":1,"state":"paused","file":"sfx/long.wav","key":"bg_music","volume":0.4}})");
    audio().resume(c);
    // The first answer emptied the log, so this one lists only the resume, while the music part
    // gives the present state whatever was logged.
    ASSERT_TRUE(app::extra_command({"sounds"}, answer));
    EXPECT_EQ(answer["sounds"].size(), 1u);
    EXPECT_EQ(answer["music"]["state"].as_text(), "playing");
    audio().fade_out(c, 1000);
    // 100 ms more than the fade takes, so the channel has ended and its state reads "stopped", not
    // "paused".
    rt().advance(1100);
    ASSERT_TRUE(app::extra_command({"sounds"}, answer));
    EXPECT_EQ(answer["music"]["state"].as_text(), "stopped");
    EXPECT_EQ(answer["sounds"].size(), 2u);  // fade, end
}

TEST_F(AudioTest, BuiltSoundFilesLoadWithTheirLength) {
    fs::path sfx = fs::path(MIVORIA_BINARY_DIR) / "res" / "sfx";
    if (!fs::is_directory(sfx)) GTEST_SKIP() << "no built sounds in " << sfx;
    int n = 0;
    for (auto& e : fs::directory_iterator(sfx)) {
        // The path is passed whole, because the runtime's resource folder is the temporary one and
        // not the build's.
        auto s = audio().load(e.path().string());
        ASSERT_TRUE(s) << e.path();
        EXPECT_FALSE(s->stand_in);
        EXPECT_GT(s->duration_ms, 0) << e.path();
        ++n;
    }
    EXPECT_GT(n, 0);
}

// The real mixer on SDL's dummy driver: decodes a CAF, plays, stops, and hears a natural end
// come back from the audio thread. A real device runs in real time, hence the bounded wait.
TEST_F(AudioTest, MixerDeviceDecodesCafAndPlays) {
    write_tone(dir / "sfx" / "blip.caf", 40, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
    eng::RuntimeConfig cfg;
    cfg.headless = false;
    cfg.res_dir = dir.string();
    eng::Runtime::reset(cfg);
    // With headless off the runtime may still end up on the recorder, and the checks below would
    // then not exercise the mixer.
    if (audio().recording()) GTEST_SKIP() << "no audio device, even the dummy one";
    EXPECT_EQ(audio().load("sfx/not_there.caf"), nullptr);
    auto blip = audio().load("sfx/blip.caf");
    ASSERT_TRUE(blip);
    EXPECT_NEAR(blip->duration_ms, 40, 0.5);
    audio().reserve_channels(2);
    audio().set_master_volume(1);
    Ends ends;
    int c = audio().play(blip, PlayOptions().with_loops(-1).with_listener(ends.listener()));
    EXPECT_EQ(c, 3);
    audio().stop(c);
    EXPECT_TRUE(ends.got.empty());
    // Both plays report to the same Ends, so entry 0 is the stop above and entry 1 the natural end
    // of this single pass.
    c = audio().play(blip, PlayOptions().with_fade_in(10).with_listener(ends.listener()));
    // At most 400 waits of 5 ms, about 2 seconds. The sleep gives the audio thread real time, and
    // run_frame moves the runtime's clock on and delivers the ends on this thread.
    for (int i = 0; i < 400 && ends.got.size() < 2; ++i) {
        SDL_Delay(5);
        rt().run_frame(rt().now_ms() + 5);
    }
    ASSERT_EQ(ends.got.size(), 2u);
    EXPECT_FALSE(ends.got[0].completed);
    EXPECT_TRUE(ends.got[1].completed);
    EXPECT_FALSE(audio().is_busy(c));
}

}  // namespace

namespace {

// A long sound (the music loop) streams from its file: it plays, fades out to an end that is not
// a completion, and a second long sound taking the one stream ends the first.
TEST_F(AudioTest, MixerDeviceStreamsLongSounds) {
    fs::create_directories(dir / "music");
    write_tone(dir / "music" / "loop.ogg", 10500, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    write_tone(dir / "music" / "other.wav", 10500, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    eng::RuntimeConfig cfg;
    cfg.headless = false;
    cfg.res_dir = dir.string();
    eng::Runtime::reset(cfg);
    if (audio().recording()) GTEST_SKIP() << "no audio device, even the dummy one";
    auto loop = audio().load("music/loop.ogg");
    auto other = audio().load("music/other.wav");
    ASSERT_TRUE(loop && other);
    EXPECT_NEAR(loop->duration_ms, 10500, 1);
    Ends ends;
    // n is the total number of ends since the test began, not the number still to come, so the
    // second call asks for 2.
    auto wait_for = [&](size_t n) {
        for (int i = 0; i < 400 && ends.got.size() < n; ++i) {
            SDL_Delay(5);
            rt().run_frame(rt().now_ms() + 5);
        }
    };
    int c = audio().play(loop, PlayOptions().with_loops(-1).with_fade_in(50).with_listener(ends.listener()));
    ASSERT_GT(c, 0);
    EXPECT_TRUE(audio().is_playing(c));
    // The 30 ms fade-out is asked for while the 50 ms fade-in has only just begun, and it must
    // still bring the endless loop to its end.
    audio().fade_out(c, 30);
    wait_for(1);
    ASSERT_EQ(ends.got.size(), 1u);
    EXPECT_FALSE(ends.got[0].completed);
    EXPECT_FALSE(audio().is_busy(c));

    // This play loops without end and is never stopped here, so its end can come only from the
    // next play taking the stream. The two still get different channels, which is how the end is
    // traced to the first.
    int a = audio().play(loop, PlayOptions().with_loops(-1).with_listener(ends.listener()));
    int b = audio().play(other, PlayOptions().with_listener(ends.listener()));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_NE(a, b);
    wait_for(2);
    ASSERT_EQ(ends.got.size(), 2u);
    EXPECT_EQ(ends.got[1].channel, a) << "the first stream ended";
    EXPECT_FALSE(ends.got[1].completed);
    // The second sound lasts 10.5 seconds, far longer than the nominal wait, so it should still be
    // running here.
    EXPECT_TRUE(audio().is_playing(b));
    audio().stop(b);
}

}  // namespace
