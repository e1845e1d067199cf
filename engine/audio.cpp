/*
 * Plays sounds on channels numbered from 1 to kAudioChannels and keeps, for each, the state that
 * the queries answer from. Requests go to a backend made on first use, either the SDL one or a
 * recording one, and playback actions are also appended to a log of records. A play ends either
 * through stop or through the backend's report to device_ended; both go through end_play, which
 * frees the channel and posts the listener. The serial handed out at each start ties a report to
 * the play it belongs to.
 */
#include "engine/audio.hpp"

#include <algorithm>
#include <atomic>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace eng {

namespace {
// Serials are unique for the whole process, so that a late report from a device that belonged
// to an earlier runtime can never be taken for a play of this one.
uint64_t next_serial() {
    static std::atomic<uint64_t> n{0};
    return ++n;
}
constexpr size_t kLogLimit = 4096;  // the window build never reads the log: keep it bounded
double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

Audio& audio() { return rt().module<Audio>(); }

Audio::Audio() = default;
Audio::~Audio() {
    // The device goes first (it stops everything); the sounds the channels hold go after it.
    backend_.reset();
}

// Makes the backend on first call. A headless runtime gets the recording one unless its config
// sets mixer; the recording one also steps in when make_sdl_audio gives nothing.
AudioBackend& Audio::backend() {
    if (!backend_) {
        if (!rt().headless() || rt().config().mixer) backend_ = make_sdl_audio(*this);
        if (!backend_) backend_ = make_recording_audio(*this);
    }
    return *backend_;
}

// The const_cast is needed because asking may be what creates the backend.
bool Audio::recording() const { return const_cast<Audio*>(this)->backend().recording(); }

void Audio::record(Value v) {
    // Dropping half at once keeps the shifting rare: with 4096 entries held, the oldest 2048 go
    // before the new one is added.
    if (log_.size() >= kLogLimit) log_.erase(log_.begin(), log_.begin() + kLogLimit / 2);
    log_.push_back(std::move(v));
}

std::vector<Value> Audio::take_log() { return std::exchange(log_, {}); }

// A name starting with a slash is used as it is, others are taken below the resource root. An
// empty name or a failed load gives a null handle, which play answers with 0.
SoundHandle Audio::load(std::string_view file) {
    if (file.empty()) return nullptr;
    std::string f(file);
    std::string path = f[0] == '/' ? f : stage().resource_root() + "/" + f;
    double ms = 0;
    bool stand_in = false;
    auto data = backend().load(path, ms, stand_in);
    if (!data) return nullptr;
    auto s = std::make_shared<Sound>();
    s->file = f;
    s->path = path;
    s->duration_ms = ms;
    s->stand_in = stand_in;
    s->data = std::move(data);
    return s;
}

void Audio::release(const SoundHandle& s) {
    if (!s || s->released) return;
    // Channels still playing the sound are stopped before its data goes. The released flag then
    // makes play refuse other copies of the handle.
    for (int c = 1; c <= kAudioChannels; ++c)
        if (ch_[c].active && ch_[c].sound == s) stop(c);
    backend().release(*s);
    s->data.reset();
    s->released = true;
}

// Frees the channel before its listener runs, so the listener finds it idle unless something else
// has started there. The channel's volume is left as it was.
void Audio::end_play(int c, bool completed) {
    Channel& k = ch_[c];
    if (!k.active) return;
    AudioListener l = std::move(k.listener);
    k.active = k.paused = k.fading = false;
    k.listener = nullptr;
    k.sound.reset();
    k.key.clear();
    // Listeners always run on a later turn, so that a stop inside a listener or a scene's
    // teardown never re-enters the caller.
    if (l) rt().post([l = std::move(l), c, completed] { l(AudioEnd{c, completed}); });
}

// Answers the channel used, or 0 when nothing started. Channel 0 in the options asks for a free
// one; a named channel that is busy loses its current play.
int Audio::play(const SoundHandle& s, PlayOptions o) {
    auto& dev = backend();
    if (!s || s->released || !s->data) return 0;
    int c = o.channel;
    if (c == 0) c = find_free_channel();
    if (!valid(c)) return 0;
    if (ch_[c].active) stop(c);
    Channel& k = ch_[c];
    uint64_t serial = next_serial();
    int loops = o.loops < 0 ? -1 : o.loops;
    double fade = std::max(0.0, o.fade_in_ms);
    // If the start fails, an earlier play on this channel has already been stopped, and the new
    // listener is never called.
    if (!dev.start(c, *s, loops, fade, serial)) return 0;
    k.active = true;
    k.paused = k.fading = false;
    k.serial = serial;
    k.sound = s;
    k.listener = std::move(o.on_complete);
    k.key = o.key;
    Value r = Value::record({{"event", "play"}});
    if (!o.key.empty()) r.set("key", o.key);
    r.set("file", s->file);
    r.set("channel", c);
    r.set("loops", loops);
    r.set("volume", k.volume);
    if (fade > 0) r.set("fade_in", fade);
    record(std::move(r));
    return c;
}

void Audio::stop(int channel) {
    auto& dev = backend();
    int from = channel == 0 ? 1 : channel, to = channel == 0 ? kAudioChannels : channel;
    if (!valid(from) || !valid(to)) return;
    for (int c = from; c <= to; ++c) {
        if (!ch_[c].active) continue;
        // Must come before end_play, which drops the sound the file name is read from.
        record(Value::record({{"event", "stop"}, {"channel", c}, {"file", ch_[c].sound->file}}));
        dev.halt(c);
        end_play(c, false);
    }
}

// The channel stays busy during the fade: its listener runs only once device_ended or a stop ends
// the play.
void Audio::fade_out(int channel, double ms) {
    auto& dev = backend();
    int from = channel == 0 ? 1 : channel, to = channel == 0 ? kAudioChannels : channel;
    if (!valid(from) || !valid(to)) return;
    ms = std::max(0.0, ms);
    for (int c = from; c <= to; ++c) {
        if (!ch_[c].active) continue;
        record(Value::record({{"event", "fade"}, {"channel", c}, {"file", ch_[c].sound->file}, {"ms", ms}}));
        ch_[c].fading = true;
        dev.fade_out(c, ms);
    }
}

void Audio::pause(int channel) {
    auto& dev = backend();
    int from = channel == 0 ? 1 : channel, to = channel == 0 ? kAudioChannels : channel;
    if (!valid(from) || !valid(to)) return;
    for (int c = from; c <= to; ++c) {
        // A paused channel remains active, so find_free_channel passes over it.
        if (!ch_[c].active || ch_[c].paused) continue;
        record(Value::record({{"event", "pause"}, {"channel", c}, {"file", ch_[c].sound->file}}));
        ch_[c].paused = true;
        dev.pause(c);
    }
}

void Audio::resume(int channel) {
    auto& dev = backend();
    int from = channel == 0 ? 1 : channel, to = channel == 0 ? kAudioChannels : channel;
    if (!valid(from) || !valid(to)) return;
    for (int c = from; c <= to; ++c) {
        if (!ch_[c].active || !ch_[c].paused) continue;
        record(Value::record({{"event", "resume"}, {"channel", c}, {"file", ch_[c].sound->file}}));
        ch_[c].paused = false;
        dev.resume(c);
    }
}

void Audio::set_volume(int channel, double v) {
    // Channel 0 is no channel here: a caller that found no free channel must not turn the
    // whole mix down by accident.
    if (!valid(channel)) return;
    v = clamp01(v);
    ch_[channel].volume = v;
    backend().set_volume(channel, v);
    record(Value::record({{"event", "volume"}, {"channel", channel}, {"volume", v}}));
}

double Audio::volume(int channel) const { return valid(channel) ? ch_[channel].volume : 1; }

void Audio::set_master_volume(double v) {
    master_ = clamp01(v);
    backend().set_master_volume(master_);
    record(Value::record({{"event", "master_volume"}, {"volume", master_}}));
}

bool Audio::is_playing(int c) const { return valid(c) && ch_[c].active && !ch_[c].paused; }
bool Audio::is_paused(int c) const { return valid(c) && ch_[c].active && ch_[c].paused; }
bool Audio::is_busy(int c) const { return valid(c) && ch_[c].active; }

// Reserved channels are the lowest ones, skipped only by the free search: after reserving 2 it
// begins at 3, while play can still name 1 or 2.
int Audio::reserve_channels(int n) {
    reserved_ = std::clamp(n, 0, kAudioChannels);
    backend().reserve(reserved_);
    return reserved_;
}

int Audio::find_free_channel() const {
    for (int c = reserved_ + 1; c <= kAudioChannels; ++c)
        if (!ch_[c].active) return c;
    return 0;
}

Value Audio::music_state() const {
    Value m = Value::record({{"channel", music_channel_}});
    if (!valid(music_channel_)) {
        m.set("state", "none");
        return m;
    }
    const Channel& k = ch_[music_channel_];
    m.set("state", !k.active ? "stopped" : (k.paused ? "paused" : "playing"));
    if (k.active) {
        m.set("file", k.sound->file);
        if (!k.key.empty()) m.set("key", k.key);
    }
    m.set("volume", k.volume);
    return m;
}

// A late report changes nothing: if play 7 on a channel was replaced by play 8, a report carrying
// 7 fails the serial test and play 8 goes on.
void Audio::device_ended(int c, uint64_t serial, bool natural) {
    if (!valid(c) || !ch_[c].active || ch_[c].serial != serial) return;  // already ended by us
    record(Value::record({{"event", "end"}, {"channel", c}, {"file", ch_[c].sound->file}, {"completed", natural}}));
    end_play(c, natural);
}

}  // namespace eng
