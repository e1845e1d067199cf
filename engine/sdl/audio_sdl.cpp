// The real audio device: SDL2_mixer with 32 channels. Files are decoded with libsndfile (the
// mixer itself reads no ".caf") and converted to the mixer's own format when first played: a
// load reads only the file's header (its length), so the start and a scene pay for the sounds
// they play, not for the whole bank.
#include <SDL.h>
#include <SDL_mixer.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <vector>

#include "engine/audio.hpp"
#include "engine/runtime.hpp"

namespace eng {

namespace {

std::atomic<bool> g_mixer_open{false};

// Sounds longer than this (the music loop) are not decoded whole: they stream from their file
// through the mixer's music hook as they play, one at a time.
constexpr double kStreamMs = 10000;

// Decoded effects are kept up to this many bytes of samples (about 18 s of the mixer's stereo);
// beyond it the ones played longest ago that are not playing go, to be decoded again when next
// played. The memory of the sounds then stays flat however many scenes are played.
constexpr size_t kDecodedBudget = 3u << 20;

struct MixedSound;
// Oldest play first; the loop thread only. Never destroyed: a sound may outlive static teardown.
std::list<MixedSound*>& g_decoded = *new std::list<MixedSound*>;
size_t g_decoded_bytes = 0;

struct MixedSound : SoundData {
    std::string path;
    bool stream = false;
    bool decoded = false;    // tried: chunk is the result (nullptr when the file went bad since)
    std::vector<Uint8> pcm;  // the chunk plays straight from here
    Mix_Chunk* chunk = nullptr;
    bool listed = false;
    std::list<MixedSound*>::iterator where;
    void unlist() {
        if (!listed) return;
        g_decoded.erase(where);
        g_decoded_bytes -= pcm.size();
        listed = false;
    }
    ~MixedSound() override {
        unlist();
        if (!chunk) return;
        if (g_mixer_open)
            Mix_FreeChunk(chunk);  // also makes sure no channel still reads it
        else
            SDL_free(chunk);
    }
};

bool chunk_playing(const Mix_Chunk* c) {
    for (int k = 0; k < kAudioChannels; ++k)
        if (Mix_Playing(k) && Mix_GetChunk(k) == c) return true;
    return false;
}

// Frees the samples of the effects played longest ago until the budget holds (never `keep`).
void trim_decoded(const MixedSound* keep) {
    for (auto it = g_decoded.begin(); it != g_decoded.end() && g_decoded_bytes > kDecodedBudget;) {
        MixedSound* m = *it++;
        if (m == keep || (m->chunk && chunk_playing(m->chunk))) continue;
        m->unlist();
        if (m->chunk) Mix_FreeChunk(m->chunk);
        m->chunk = nullptr;
        std::vector<Uint8>().swap(m->pcm);
        m->decoded = false;
    }
}

int to_mix(double v) { return int(std::lround(v * MIX_MAX_VOLUME)); }

class SdlAudio;
std::atomic<SdlAudio*> g_live{nullptr};
void on_channel_finished(int mix_channel);

void music_hook(void* self, Uint8* out, int len);

class SdlAudio : public AudioBackend {
  public:
    SdlAudio(Audio& owner, int freq, Uint16 format, int channels)
        : owner_(owner), rt_(rt()), freq_(freq), format_(format), channels_(channels) {
        for (auto& s : serial_) s = 0;
        for (auto& f : fade_due_) f = 0;
        volume_.fill(1);
    }
    ~SdlAudio() override {
        // Once this returns the mixer runs no hook any more (it swaps it under its lock).
        Mix_HookMusic(nullptr, nullptr);
        close_stream();
        Mix_ChannelFinished(nullptr);
        g_live = nullptr;
        Mix_HaltChannel(-1);
        g_mixer_open = false;
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void attach() {
        g_live = this;
        Mix_ChannelFinished(on_channel_finished);
        if (format_ == AUDIO_S16SYS) Mix_HookMusic(music_hook, this);
    }

    bool recording() const override { return false; }

    std::unique_ptr<SoundData> load(const std::string& path, double& ms, bool&) override {
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) return nullptr;
        sf_close(f);
        if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 8 || info.frames < 0) return nullptr;
        ms = double(info.frames) * 1000.0 / double(info.samplerate);
        auto snd = std::make_unique<MixedSound>();
        snd->path = path;
        snd->stream = ms > kStreamMs && format_ == AUDIO_S16SYS;
        return snd;
    }

    // The samples of a sound, decoded on its first play.
    bool decode(MixedSound& snd) {
        if (snd.decoded) {
            if (snd.listed) g_decoded.splice(g_decoded.end(), g_decoded, snd.where);  // played last
            return snd.chunk != nullptr;
        }
        snd.decoded = true;
        SF_INFO info{};
        SNDFILE* f = sf_open(snd.path.c_str(), SFM_READ, &info);
        if (!f) return false;
        if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 8 || info.frames < 0) {
            sf_close(f);
            return false;
        }
        std::vector<short> raw(size_t(info.frames) * size_t(info.channels));
        sf_count_t got = raw.empty() ? 0 : sf_readf_short(f, raw.data(), info.frames);
        sf_close(f);
        if (got < 0) return false;
        SDL_AudioStream* cvt =
            SDL_NewAudioStream(AUDIO_S16SYS, Uint8(info.channels), info.samplerate, format_, Uint8(channels_), freq_);
        if (!cvt) return false;
        int in_bytes = int(got) * info.channels * int(sizeof(short));
        if (in_bytes > 0 && SDL_AudioStreamPut(cvt, raw.data(), in_bytes) != 0) {
            SDL_FreeAudioStream(cvt);
            return false;
        }
        SDL_AudioStreamFlush(cvt);
        int avail = SDL_AudioStreamAvailable(cvt);
        snd.pcm.resize(size_t(avail > 0 ? avail : 0));
        if (avail > 0) SDL_AudioStreamGet(cvt, snd.pcm.data(), avail);
        SDL_FreeAudioStream(cvt);
        // An empty file still makes a (silent, one frame) chunk, so that it plays and ends.
        if (snd.pcm.empty()) snd.pcm.assign(size_t(SDL_AUDIO_BITSIZE(format_) / 8 * channels_), 0);
        snd.chunk = Mix_QuickLoad_RAW(snd.pcm.data(), Uint32(snd.pcm.size()));
        if (!snd.chunk) return false;
        snd.where = g_decoded.insert(g_decoded.end(), &snd);
        snd.listed = true;
        g_decoded_bytes += snd.pcm.size();
        trim_decoded(&snd);
        return true;
    }

    void release(Sound& s) override {
        if (auto* m = dynamic_cast<MixedSound*>(s.data.get())) {
            m->unlist();
            if (m->chunk) Mix_FreeChunk(m->chunk);
            m->chunk = nullptr;
            m->decoded = true;  // released: never decoded again
        }
    }

    void reserve(int n) override { Mix_ReserveChannels(n); }

    bool start(int c, Sound& s, int loops, double fade_in_ms, uint64_t serial) override {
        auto* m = dynamic_cast<MixedSound*>(s.data.get());
        if (m && m->stream) return start_stream(c, *m, loops, fade_in_ms, serial);
        if (!m || !decode(*m)) return false;
        // The hook of a halted earlier play must still see that play's serial: set it only now.
        serial_[c] = serial;
        fade_due_[c] = 0;
        int r = fade_in_ms > 0 ? Mix_FadeInChannel(c - 1, m->chunk, loops, int(fade_in_ms))
                               : Mix_PlayChannel(c - 1, m->chunk, loops);
        if (r < 0) {
            serial_[c] = 0;
            return false;
        }
        return true;
    }
    void halt(int c) override {
        if (stream_on(c)) {
            std::lock_guard<std::mutex> lock(st_.m);
            close_stream_locked();
            return;
        }
        Mix_HaltChannel(c - 1);
    }
    void fade_out(int c, double ms) override {
        if (stream_on(c)) {
            std::lock_guard<std::mutex> lock(st_.m);
            if (st_.fade_step >= 0) st_.fade_step = -1.0 / std::max(1.0, ms * freq_ / 1000.0);
            return;
        }
        if (fade_due_[c] != 0) return;  // a fade-out under way keeps its own end
        Uint32 due = SDL_GetTicks() + Uint32(ms);
        fade_due_[c] = due ? due : 1;
        if (ms < 1 || Mix_FadeOutChannel(c - 1, int(ms)) == 0) {
            // Nothing to fade (no time, or a silent channel): the fade ends now.
            fade_due_[c] = SDL_GetTicks() ? SDL_GetTicks() : 1;
            Mix_HaltChannel(c - 1);
        }
    }
    void pause(int c) override {
        if (stream_on(c)) {
            std::lock_guard<std::mutex> lock(st_.m);
            st_.paused = true;
        }
        Mix_Pause(c - 1);
    }
    void resume(int c) override {
        if (stream_on(c)) {
            std::lock_guard<std::mutex> lock(st_.m);
            st_.paused = false;
        }
        Mix_Resume(c - 1);
    }
    void set_volume(int c, double v) override {
        volume_[c] = v;
        if (stream_on(c)) {
            std::lock_guard<std::mutex> lock(st_.m);
            st_.volume = v;
        }
        Mix_Volume(c - 1, to_mix(v));
    }
    void set_master_volume(double v) override {
        {
            std::lock_guard<std::mutex> lock(st_.m);
            st_.master = v;
        }
        Mix_MasterVolume(to_mix(v));
    }

    // The audio thread: the streamed sound's next samples, its volume and fade applied.
    void mix_stream(Uint8* out, int len) {
        std::memset(out, 0, size_t(len));
        std::lock_guard<std::mutex> lock(st_.m);
        if (!st_.file || st_.paused) return;
        int done = 0;
        bool ended = false, natural = false;
        while (done < len) {
            int avail = SDL_AudioStreamAvailable(st_.cvt);
            if (avail > 0) {
                int got = SDL_AudioStreamGet(st_.cvt, out + done, std::min(avail, len - done));
                if (got <= 0) break;
                done += got;
                continue;
            }
            sf_count_t n = sf_readf_short(st_.file, st_.buf.data(), sf_count_t(st_.buf.size() / size_t(st_.ch)));
            if (n > 0) {
                SDL_AudioStreamPut(st_.cvt, st_.buf.data(), int(n) * st_.ch * int(sizeof(short)));
                continue;
            }
            if (st_.loops != 0 && st_.frames > 0) {
                if (st_.loops > 0) --st_.loops;
                sf_seek(st_.file, 0, SEEK_SET);
                continue;
            }
            SDL_AudioStreamFlush(st_.cvt);
            if (SDL_AudioStreamAvailable(st_.cvt) > 0) continue;
            ended = natural = true;
            break;
        }
        // Volume and fade, per frame of the output.
        auto* px = reinterpret_cast<Sint16*>(out);
        const int frames = done / int(sizeof(Sint16)) / channels_;
        for (int f = 0; f < frames; ++f) {
            st_.fade = std::clamp(st_.fade + st_.fade_step, 0.0, 1.0);
            double g = st_.volume * st_.master * st_.fade;
            for (int k = 0; k < channels_; ++k) {
                Sint16& v = px[f * channels_ + k];
                v = Sint16(std::lround(v * g));
            }
            if (st_.fade_step < 0 && st_.fade <= 0) {
                std::memset(out + size_t(f + 1) * size_t(channels_) * sizeof(Sint16), 0,
                            size_t(len) - size_t(f + 1) * size_t(channels_) * sizeof(Sint16));
                ended = true;
                natural = false;
                break;
            }
        }
        if (!ended) return;
        int c = st_.channel;
        uint64_t serial = st_.serial;
        close_stream_locked();
        Audio* owner = &owner_;
        rt_.post([owner, c, serial, natural] { owner->device_ended(c, serial, natural); });
    }

    // The audio thread (or a halt on ours): hand the end over to the loop, nothing more.
    void finished(int c) {
        if (c < 1 || c > kAudioChannels) return;
        uint64_t serial = serial_[c];
        Uint32 due = fade_due_[c];
        // A sound that ran out well before its fade-out was due ended by itself.
        bool natural = due == 0 || SDL_TICKS_PASSED(due, SDL_GetTicks() + 20);
        Audio* owner = &owner_;
        rt_.post([owner, c, serial, natural] { owner->device_ended(c, serial, natural); });
    }

  private:
    struct Stream {
        std::mutex m;
        SNDFILE* file = nullptr;
        SDL_AudioStream* cvt = nullptr;
        std::vector<short> buf;
        int ch = 0;
        sf_count_t frames = 0;
        int channel = 0, loops = 0;
        uint64_t serial = 0;
        double volume = 1, master = 1, fade = 1, fade_step = 0;
        bool paused = false;
    } st_;
    std::array<double, kAudioChannels + 1> volume_{};
    std::atomic<int> stream_channel_{0};

    bool stream_on(int c) const { return stream_channel_.load() == c; }

    bool start_stream(int c, MixedSound& m, int loops, double fade_in_ms, uint64_t serial) {
        SF_INFO info{};
        SNDFILE* f = sf_open(m.path.c_str(), SFM_READ, &info);
        if (!f) return false;
        SDL_AudioStream* cvt = info.samplerate > 0 && info.channels > 0 && info.channels <= 8
                                   ? SDL_NewAudioStream(AUDIO_S16SYS, Uint8(info.channels), info.samplerate, format_,
                                                        Uint8(channels_), freq_)
                                   : nullptr;
        if (!cvt) {
            sf_close(f);
            return false;
        }
        int old_channel = 0;
        uint64_t old_serial = 0;
        {
            std::lock_guard<std::mutex> lock(st_.m);
            // One stream at a time: a play that held it ends, as a play another takes the channel of.
            if (st_.file && st_.channel != c) {
                old_channel = st_.channel;
                old_serial = st_.serial;
            }
            close_stream_locked();
            st_.file = f;
            st_.cvt = cvt;
            st_.ch = info.channels;
            st_.frames = info.frames;
            st_.buf.assign(size_t(1024) * size_t(info.channels), 0);
            st_.channel = c;
            st_.loops = loops;
            st_.serial = serial;
            st_.volume = volume_[c];
            st_.paused = false;
            st_.fade = fade_in_ms > 0 ? 0 : 1;
            st_.fade_step = fade_in_ms > 0 ? 1.0 / std::max(1.0, fade_in_ms * freq_ / 1000.0) : 0;
            stream_channel_ = c;
        }
        if (old_channel) {
            Audio* owner = &owner_;
            rt_.post([owner, old_channel, old_serial] { owner->device_ended(old_channel, old_serial, false); });
        }
        return true;
    }
    void close_stream_locked() {
        if (st_.file) sf_close(st_.file);
        if (st_.cvt) SDL_FreeAudioStream(st_.cvt);
        st_.file = nullptr;
        st_.cvt = nullptr;
        st_.channel = 0;
        stream_channel_ = 0;
    }
    void close_stream() {
        std::lock_guard<std::mutex> lock(st_.m);
        close_stream_locked();
    }

    Audio& owner_;
    Runtime& rt_;
    int freq_;
    Uint16 format_;
    int channels_;
    std::array<std::atomic<uint64_t>, kAudioChannels + 1> serial_;
    std::array<std::atomic<Uint32>, kAudioChannels + 1> fade_due_;
};

void music_hook(void* self, Uint8* out, int len) { static_cast<SdlAudio*>(self)->mix_stream(out, len); }

void on_channel_finished(int mix_channel) {
    if (SdlAudio* a = g_live.load()) a->finished(mix_channel + 1);
}

}  // namespace

std::unique_ptr<AudioBackend> make_sdl_audio(Audio& owner) {
    if (g_live.load()) return nullptr;  // one device per process
    // As for the video: the stop signals become SDL's quit event only where a window reads it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, rt().headless() ? "1" : "0");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no audio device (%s), sounds are recorded only\n", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "audio: cannot open the mixer (%s), sounds are recorded only\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    Mix_AllocateChannels(kAudioChannels);
    Mix_Volume(-1, MIX_MAX_VOLUME);
    g_mixer_open = true;
    auto a = std::make_unique<SdlAudio>(owner, freq, format, channels);
    a->attach();
    return a;
}

}  // namespace eng
