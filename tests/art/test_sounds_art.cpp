// The art build's sounds and fonts: every file the sound bank and the texts load exists, opens, and
// has a sensible length and level.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The adjacent literals join at compile time, so MIVORIA_BINARY_DIR must expand to a string
// literal. The closing slash lets load() and the font test append a relative path directly.
const std::string kRes = MIVORIA_BINARY_DIR "/res/";

// Base names of the effects in sfx/, each written as .ogg and as .caf.
const char* const kEffects[] = {
    "snd_generic",
    "full1",
    "woosh_in",
    "woosh_out",
    "open_mouth2",
    "high_five",
    "high_five1",
    "high_five2",
    "hand_clap",
    "au5",
    "sc8_food_ne",
    "sc8_am_am",
    "ouu",
    "sc1_bush",
    "sc2_termometer_in",
    "sc2_termometer_up",
    "sc2_termometer_down",
    "sc2_tear_drop",
    "sc2_obkladek_01",
    "sc2_syrup_eat",
    "sc2_bootle_pick",
    "sc3_glass_off",
    "sc3_trn_off",
    "sc3_vejica_off",
    "sc3_gosenica_off",
    "sc3_vata_stick",
    "sc3_spray1",
    "sc3_kremica",
    "sc3_kremica_in",
    "sc3_pinceta_grab",
    "sc6_plate_in",
    "sc6_plate_out",
    "sc3_klop_plop",
    "sc4_ear_amb",
    "sc4_light_switch",
    "sc4_squish",
    "sc4_squish1",
    "sc4_squish2",
    "sc4_ear_evils",
    "sc2_vata_in",
    "sc4_vata_polica_in1",
    "sc5_magnifier2",
    "cs5_tongue_small1",
    "cs5_tongue_au",
    "cs5_zlobci1",
    "cs5_zlobci2",
    "cs5_zlobci3",
    "cs5_zlobec_zmazek1",
    "cs5_zlobec_zmazek2",
    "cs5_zlobec_zmazek3",
    "cs5_zlobec_zmazek4",
    "sc8_us_beep",
    "sc8_us_bubbling2",
    "sc7_lifter_move",
    "sc7_lifter_grab",
    "sc7_candy_crush",
    "sc7_lifter_empty",
    "sc7_lifter_start",
};

// seconds() holds only after a successful load: a default Sound has zero frames and a zero sample
// rate, which divide to NaN. info starts zeroed because libsndfile wants the format field zero
// when it opens an ordinary file for reading.
struct Sound {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
    bool ok = false;
    double seconds() const { return static_cast<double>(info.frames) / info.samplerate; }
};

// A file that won't open and one that yields fewer frames than its header promises both come back
// with ok false, so callers assert ok before they use the length or the samples.
Sound load(const std::string& rel) {
    Sound s;
    SNDFILE* f = sf_open((kRes + rel).c_str(), SFM_READ, &s.info);
    if (!f) return s;
    // A frame holds one sample per channel, so 1000 stereo frames need 2000 floats, while the read
    // below asks for and returns frames.
    s.samples.resize(static_cast<size_t>(s.info.frames) * s.info.channels);
    s.ok = sf_readf_float(f, s.samples.data(), s.info.frames) == s.info.frames;
    sf_close(f);
    return s;
}

// Takes the loudest sample of all channels together, and 0 for an empty sound. libsndfile scales
// 16-bit samples to the range -1 to 1 when it reads floats, so the limits in the tests are
// fractions of full scale.
float peak(const Sound& s) {
    float p = 0;
    for (float v : s.samples) p = std::max(p, std::abs(v));
    return p;
}

TEST(SoundsArt, EveryEffectInBothFormats) {
    struct Format {
        const char* suffix;
        int format;
    };
    const Format formats[] = {{".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}, {".caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16}};
    // Pins the length of the table: whoever adds or removes an effect has to change this number
    // too.
    EXPECT_EQ(std::size(kEffects), 58u);
    for (const char* base : kEffects) {
        for (const Format& fmt : formats) {
            std::string rel = std::string("sfx/") + base + fmt.suffix;
            SCOPED_TRACE(rel);
            Sound s = load(rel);
            ASSERT_TRUE(s.ok) << sf_strerror(nullptr);
            // The equality covers container and sample coding together, so a file that merely
            // carries the right suffix fails.
            EXPECT_EQ(s.info.format, fmt.format);
            EXPECT_EQ(s.info.channels, 1);
            EXPECT_GE(s.seconds(), 0.2);
            EXPECT_LE(s.seconds(), 1.5);
            float p = peak(s);
            EXPECT_GT(p, 0.1f) << "nearly silent";
            EXPECT_LT(p, 0.95f) << "too close to clipping";
        }
    }
}

TEST(SoundsArt, ThroatSprayIsOneWav) {
    Sound s = load("sfx/cs5_spray1.wav");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_GE(s.seconds(), 0.2);
    EXPECT_LE(s.seconds(), 1.5);
    EXPECT_GT(peak(s), 0.1f);
}

// The music repeats without a click: the jump from the last frame to the first is no bigger than the
// biggest step inside the tune.
TEST(SoundsArt, MusicIsASeamlessLoop) {
    for (const char* rel : {"sfx/bg_music.caf", "sfx/bg_music.ogg"}) {
        SCOPED_TRACE(rel);
        Sound s = load(rel);
        ASSERT_TRUE(s.ok);
        EXPECT_GE(s.seconds(), 20.0);
        EXPECT_LE(s.seconds(), 60.0);
        EXPECT_LT(peak(s), 0.95f);
        int ch = s.info.channels;
        // samples counts every channel, so 2000 floats in stereo are 1000 frames. Sample i of
        // channel c then sits at i * ch + c.
        size_t frames = s.samples.size() / ch;
        for (int c = 0; c < ch; ++c) {
            float biggest = 0;
            for (size_t i = 1; i < frames; ++i)
                biggest = std::max(biggest, std::abs(s.samples[i * ch + c] - s.samples[(i - 1) * ch + c]));
            // With a biggest inner step of 0.08, a last sample of -0.02 and a first of 0.03 jump
            // by 0.05 and pass; a last sample of -0.07 would jump by 0.10 and fail.
            float wrap = std::abs(s.samples[c] - s.samples[(frames - 1) * ch + c]);
            EXPECT_LE(wrap, biggest) << "channel " << c;
        }
    }
}

TEST(SoundsArt, FontsOpen) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    for (const char* rel : {"fonts/OpenSans-Bold.ttf", "fonts/FredokaOne-Regular.ttf", "fonts/DejaVuSans.ttf",
                            "fonts/DejaVuSans-Bold.ttf", "FredokaOne-Regular.ttf", "OpenSans-Bold.ttf"}) {
        SCOPED_TRACE(rel);
        TTF_Font* font = TTF_OpenFont((kRes + rel).c_str(), 22);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        int w = 0, h = 0;
        // Opening alone does not show that text can be laid out, so the font must also measure a
        // string; TTF_SizeUTF8 returns 0 on success.
        EXPECT_EQ(TTF_SizeUTF8(font, "Loading...", &w, &h), 0);
        EXPECT_GT(w, 40);
        EXPECT_GT(h, 10);
        TTF_CloseFont(font);
    }
    // Must come after the loop has closed each font, since a font may not be closed once the
    // library has shut down.
    TTF_Quit();
}

}  // namespace
