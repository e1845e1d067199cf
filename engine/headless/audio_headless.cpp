// The recording audio device: plays nothing, but knows how long every file lasts and ends each
// play on the loop's clock, so headless runs see the same completions a player would hear.
#include <sndfile.h>

#include <array>
#include <filesystem>
#include <limits>

#include "engine/audio.hpp"
#include "engine/runtime.hpp"

namespace eng {

namespace {

struct RecordedSound : SoundData {};

class RecordingAudio : public AudioBackend {
  public:
    explicit RecordingAudio(Audio& owner) : owner_(owner), rt_(rt()) {
        // Ends are checked after the frame's timers, like any other engine work.
        updater_ = rt_.add_updater([this](double now) { tick(now); }, -100);
    }
    ~RecordingAudio() override { rt_.remove_updater(updater_); }

    bool recording() const override { return true; }

    std::unique_ptr<SoundData> load(const std::string& path, double& ms, bool& stand_in) override {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            // Runs without the built sounds still hear every play, each a fixed length.
            ms = kStandInSoundMs;
            stand_in = true;
            return std::make_unique<RecordedSound>();
        }
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) return nullptr;
        sf_close(f);
        if (info.samplerate <= 0 || info.channels <= 0) return nullptr;
        ms = double(info.frames) * 1000.0 / double(info.samplerate);
        return std::make_unique<RecordedSound>();
    }

    bool start(int c, Sound& s, int loops, double, uint64_t serial) override {
        Play& p = ch_[c];
        p = Play{};
        p.on = true;
        p.serial = serial;
        p.total = loops < 0 ? kForever : s.duration_ms * double(loops + 1);
        p.since = rt_.now_ms();
        return true;
    }
    void halt(int c) override { ch_[c].on = false; }
    void fade_out(int c, double ms) override {
        Play& p = ch_[c];
        if (!p.on) return;
        // A fade counts playing time only: a paused fade waits with the sound.
        double end = played(p) + ms;
        if (end < p.fade_end) p.fade_end = end;
    }
    void pause(int c) override {
        Play& p = ch_[c];
        if (!p.on || p.paused) return;
        p.played = played(p);
        p.paused = true;
    }
    void resume(int c) override {
        Play& p = ch_[c];
        if (!p.on || !p.paused) return;
        p.paused = false;
        p.since = rt_.now_ms();
    }
    void set_volume(int, double) override {}
    void set_master_volume(double) override {}

  private:
    static constexpr double kForever = std::numeric_limits<double>::infinity();
    struct Play {
        bool on = false, paused = false;
        uint64_t serial = 0;
        double total = 0;            // playing time until the last pass ends
        double fade_end = kForever;  // playing time at which a fade-out ends the play
        double played = 0;           // playing time before the last resume
        double since = 0;            // clock time of the last start or resume
    };
    double played(const Play& p) const { return p.paused ? p.played : p.played + (rt_.now_ms() - p.since); }

    void tick(double) {
        for (int c = 1; c <= kAudioChannels; ++c) {
            Play& p = ch_[c];
            if (!p.on || p.paused) continue;
            double t = played(p);
            double end = p.total < p.fade_end ? p.total : p.fade_end;
            if (t + 1e-9 < end) continue;
            p.on = false;
            owner_.device_ended(c, p.serial, p.total <= p.fade_end);
        }
    }

    Audio& owner_;
    Runtime& rt_;
    UpdaterId updater_ = 0;
    std::array<Play, kAudioChannels + 1> ch_{};
};

}  // namespace

std::unique_ptr<AudioBackend> make_recording_audio(Audio& owner) { return std::make_unique<RecordingAudio>(owner); }

}  // namespace eng
