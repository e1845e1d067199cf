// Audio: 32 mixer channels, numbered 1 to 32 (0 = none), loaded sounds, plays with loops,
// fades, pause, volumes and completion listeners, all called from the loop thread.
//
// Loops: a play runs its sound once and then `loops` more times (0 = once, 2 = three passes),
// -1 without end. This is the mixer's own count, and the sound bank's "once plus n repeats".
//
// Completions: every play that ends (by itself, by stop, by the end of a fade-out, by another
// play taking its channel, by releasing its sound) calls its listener exactly once, always on a
// later turn of the loop (through Runtime::post), never inside the call that ended it.
// `completed` is true only when the sound ran out by itself.
//
// Backends: the window build plays through SDL2_mixer (each file decoded on its first play with
// libsndfile, which also reads the ".caf" files of the simulator build). Headless runs, and a
// window build that finds no audio device, use a recorder that plays nothing but knows each
// file's length and ends plays on the loop's clock. Either way every play, stop, pause, resume,
// fade and volume change is written to a log that the driver's "sounds" command reads.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.hpp"

namespace eng {

constexpr int kAudioChannels = 32;

// What a backend keeps of a decoded file (the mixer's samples); opaque to everyone else.
struct SoundData {
    virtual ~SoundData() = default;
};

struct Sound {
    std::string file;        // as the caller named it (relative to the resource root, or absolute)
    std::string path;        // the file actually read
    double duration_ms = 0;  // one pass
    bool stand_in = false;   // recorder only: the file was missing, a fixed-length stand-in
    bool released = false;
    std::unique_ptr<SoundData> data;
};
using SoundHandle = std::shared_ptr<Sound>;  // nullptr: nothing could be loaded

struct AudioEnd {
    int channel = 0;
    bool completed = false;  // ran out by itself; false when stopped or faded out
};
using AudioListener = std::function<void(const AudioEnd&)>;

struct PlayOptions {
    int channel = 0;  // 0: the first free channel that is not reserved
    int loops = 0;    // extra passes after the first; -1 without end
    double fade_in_ms = 0;
    AudioListener on_complete;
    std::string key;  // the caller's name for what it played (the log's "key")

    // Chained setters: PlayOptions().with_loops(-1).with_listener(fn)
    PlayOptions& with_channel(int c) {
        channel = c;
        return *this;
    }
    PlayOptions& with_loops(int n) {
        loops = n;
        return *this;
    }
    PlayOptions& with_fade_in(double ms) {
        fade_in_ms = ms;
        return *this;
    }
    PlayOptions& with_listener(AudioListener l) {
        on_complete = std::move(l);
        return *this;
    }
    PlayOptions& with_key(std::string k) {
        key = std::move(k);
        return *this;
    }
};

// The recorder's length of a file it cannot find (headless runs without the built sounds).
constexpr double kStandInSoundMs = 500;

class AudioBackend;

class Audio {
  public:
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Loads a file (relative names are under the resource root): its length now, its samples on
    // its first play. nullptr for a missing file or one that is not a sound; the recorder gives
    // a stand-in for a missing one instead. A file whose samples turn out unreadable plays nothing.
    SoundHandle load(std::string_view file);
    // Stops every play of the sound and frees its samples; later plays of it play nothing.
    void release(const SoundHandle& s);

    // Plays on o.channel, or on the first free unreserved channel when it is 0. A channel that
    // is busy is stopped first. Answers the channel, or 0 when nothing played (no sound, a
    // released one, no free channel, a channel outside 1..32).
    int play(const SoundHandle& s, PlayOptions o = {});

    // Channel 0 means every channel for these four; a channel with no play is left alone.
    void stop(int channel);
    void fade_out(int channel, double ms);  // the play ends (completed false) after ms
    void pause(int channel);                // a paused play keeps the rest of its time
    void resume(int channel);
    void stop_all() { stop(0); }
    void pause_all() { pause(0); }
    void resume_all() { resume(0); }

    // Per-channel volume (0..1) stays with the channel across plays; the master volume scales
    // every channel.
    void set_volume(int channel, double v);
    double volume(int channel) const;  // 1 for a channel outside 1..32
    void set_master_volume(double v);
    double master_volume() const { return master_; }

    bool is_playing(int channel) const;  // a play that is not paused
    bool is_paused(int channel) const;
    bool is_busy(int channel) const;  // playing or paused: not free

    // Channels 1..n are kept out of the "first free channel" choice (explicit plays still
    // work). Answers the number reserved.
    int reserve_channels(int n);
    int reserved_channels() const { return reserved_; }
    int find_free_channel() const;  // 0 when every unreserved channel is busy

    // The higher layer names the channel its background music plays on (0: none); the log's
    // "music" state follows that channel.
    void set_music_channel(int channel) { music_channel_ = channel; }
    int music_channel() const { return music_channel_; }
    // {"channel": N, "state": "playing"|"paused"|"stopped"|"none", "file", "key", "volume"}
    Value music_state() const;

    // Records since the last call, oldest first:
    //   {"event":"play","key","file","channel","loops","volume"[, "fade_in"]}
    //   {"event":"stop"|"pause"|"resume","channel","file"}
    //   {"event":"fade","channel","file","ms"}
    //   {"event":"end","channel","file","completed"}   (ran out, or a fade-out finished)
    //   {"event":"volume","channel","volume"}, {"event":"master_volume","volume"}
    // "key" only where the play was given one.
    std::vector<Value> take_log();

    bool recording() const;  // the recorder backend is in use (no real audio output)

    // Backends report the end of a play they started (on the loop thread).
    void device_ended(int channel, uint64_t serial, bool natural);

  private:
    struct Channel {
        bool active = false, paused = false, fading = false;
        uint64_t serial = 0;
        SoundHandle sound;
        AudioListener listener;
        std::string key;
        double volume = 1;
    };
    std::array<Channel, kAudioChannels + 1> ch_{};  // index 0 unused
    int reserved_ = 0;
    double master_ = 1;
    int music_channel_ = 0;
    std::vector<Value> log_;
    std::unique_ptr<AudioBackend> backend_;

    AudioBackend& backend();
    static bool valid(int c) { return c >= 1 && c <= kAudioChannels; }
    void end_play(int c, bool completed);
    void record(Value v);
};

// The current runtime's audio (made on first use, dropped with the runtime).
Audio& audio();

// The device side, one per backend (engine/headless, engine/sdl).
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual bool recording() const = 0;
    // The samples of a file at path (nullptr when unreadable) and one pass's length.
    // `stand_in` is set when the backend made up a sound for a missing file.
    virtual std::unique_ptr<SoundData> load(const std::string& path, double& duration_ms, bool& stand_in) = 0;
    virtual void release(Sound&) {}
    virtual void reserve(int) {}
    // Channels are 1..32 here too. `serial` names the play in device_ended. False when the
    // device refused the play.
    virtual bool start(int channel, Sound& s, int loops, double fade_in_ms, uint64_t serial) = 0;
    virtual void halt(int channel) = 0;  // reports nothing: the caller has ended the play
    virtual void fade_out(int channel, double ms) = 0;
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
    virtual void set_volume(int channel, double v) = 0;
    virtual void set_master_volume(double v) = 0;
};

std::unique_ptr<AudioBackend> make_recording_audio(Audio& owner);
// nullptr when no audio device can be opened.
std::unique_ptr<AudioBackend> make_sdl_audio(Audio& owner);

}  // namespace eng
