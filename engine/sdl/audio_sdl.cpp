// The real audio device: SDL2_mixer with 32 channels. Every file is decoded up front with
// libsndfile (the mixer itself reads no ".caf") and converted to the mixer's own format.
#include <SDL.h>
#include <SDL_mixer.h>
#include <sndfile.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/audio.hpp"
#include "engine/runtime.hpp"

namespace eng {

namespace {

std::atomic<bool> g_mixer_open{false};

struct MixedSound : SoundData {
    std::vector<Uint8> pcm;  // the chunk plays straight from here
    Mix_Chunk* chunk = nullptr;
    ~MixedSound() override {
        if (!chunk) return;
        if (g_mixer_open)
            Mix_FreeChunk(chunk);  // also makes sure no channel still reads it
        else
            SDL_free(chunk);
    }
};

int to_mix(double v) { return int(std::lround(v * MIX_MAX_VOLUME)); }

class SdlAudio;
std::atomic<SdlAudio*> g_live{nullptr};
void on_channel_finished(int mix_channel);

class SdlAudio : public AudioBackend {
  public:
    SdlAudio(Audio& owner, int freq, Uint16 format, int channels)
        : owner_(owner), rt_(rt()), freq_(freq), format_(format), channels_(channels) {
        for (auto& s : serial_) s = 0;
        for (auto& f : fade_due_) f = 0;
    }
    ~SdlAudio() override {
        // Once this returns the mixer runs no hook any more (it swaps it under its lock).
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
    }

    bool recording() const override { return false; }

    std::unique_ptr<SoundData> load(const std::string& path, double& ms, bool&) override {
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) return nullptr;
        if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 8 || info.frames < 0) {
            sf_close(f);
            return nullptr;
        }
        std::vector<short> raw(size_t(info.frames) * size_t(info.channels));
        sf_count_t got = raw.empty() ? 0 : sf_readf_short(f, raw.data(), info.frames);
        sf_close(f);
        if (got < 0) return nullptr;
        ms = double(got) * 1000.0 / double(info.samplerate);

        auto snd = std::make_unique<MixedSound>();
        SDL_AudioStream* cvt =
            SDL_NewAudioStream(AUDIO_S16SYS, Uint8(info.channels), info.samplerate, format_, Uint8(channels_), freq_);
        if (!cvt) return nullptr;
        int in_bytes = int(got) * info.channels * int(sizeof(short));
        if (in_bytes > 0 && SDL_AudioStreamPut(cvt, raw.data(), in_bytes) != 0) {
            SDL_FreeAudioStream(cvt);
            return nullptr;
        }
        SDL_AudioStreamFlush(cvt);
        int avail = SDL_AudioStreamAvailable(cvt);
        snd->pcm.resize(size_t(avail > 0 ? avail : 0));
        if (avail > 0) SDL_AudioStreamGet(cvt, snd->pcm.data(), avail);
        SDL_FreeAudioStream(cvt);
        // An empty file still makes a (silent, one frame) chunk, so that it plays and ends.
        if (snd->pcm.empty()) snd->pcm.assign(size_t(SDL_AUDIO_BITSIZE(format_) / 8 * channels_), 0);
        snd->chunk = Mix_QuickLoad_RAW(snd->pcm.data(), Uint32(snd->pcm.size()));
        if (!snd->chunk) return nullptr;
        return snd;
    }

    void release(Sound& s) override {
        if (auto* m = dynamic_cast<MixedSound*>(s.data.get())) {
            if (m->chunk) Mix_FreeChunk(m->chunk);
            m->chunk = nullptr;
        }
    }

    void reserve(int n) override { Mix_ReserveChannels(n); }

    bool start(int c, Sound& s, int loops, double fade_in_ms, uint64_t serial) override {
        auto* m = dynamic_cast<MixedSound*>(s.data.get());
        if (!m || !m->chunk) return false;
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
    void halt(int c) override { Mix_HaltChannel(c - 1); }
    void fade_out(int c, double ms) override {
        if (fade_due_[c] != 0) return;  // a fade-out under way keeps its own end
        Uint32 due = SDL_GetTicks() + Uint32(ms);
        fade_due_[c] = due ? due : 1;
        if (ms < 1 || Mix_FadeOutChannel(c - 1, int(ms)) == 0) {
            // Nothing to fade (no time, or a silent channel): the fade ends now.
            fade_due_[c] = SDL_GetTicks() ? SDL_GetTicks() : 1;
            Mix_HaltChannel(c - 1);
        }
    }
    void pause(int c) override { Mix_Pause(c - 1); }
    void resume(int c) override { Mix_Resume(c - 1); }
    void set_volume(int c, double v) override { Mix_Volume(c - 1, to_mix(v)); }
    void set_master_volume(double v) override { Mix_MasterVolume(to_mix(v)); }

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
    Audio& owner_;
    Runtime& rt_;
    int freq_;
    Uint16 format_;
    int channels_;
    std::array<std::atomic<uint64_t>, kAudioChannels + 1> serial_;
    std::array<std::atomic<Uint32>, kAudioChannels + 1> fade_due_;
};

void on_channel_finished(int mix_channel) {
    if (SdlAudio* a = g_live.load()) a->finished(mix_channel + 1);
}

}  // namespace

std::unique_ptr<AudioBackend> make_sdl_audio(Audio& owner) {
    if (g_live.load()) return nullptr;  // one device per process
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
