// Writes every sound of the game into the given folder: each effect as .ogg (Vorbis) and .caf (16-bit
// PCM, what the desktop build plays), the throat spray as .wav, and the music loop "bg_music".
//   mivoria_sound_synth OUT_DIR [--report]
// --report prints each file with its length in seconds.
#include "recipes.hpp"

#include <sndfile.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace synth;

// Takes samples frame by frame with the channels side by side, so the vector's size must be a
// multiple of channels. A failure is reported on stderr and returned as false, leaving the caller
// to go on with other sounds.
bool write(const std::filesystem::path& path, int format, int channels, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = SR;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "sound synth: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // The encoder quality has to be set before the first samples are written. For the PCM formats,
    // clipping makes a sample beyond full scale stick at the limit instead of wrapping to the
    // opposite sign.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
        double quality = 0.4;
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    } else {
        sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
    sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / channels);
    bool ok = sf_writef_float(f, interleaved.data(), frames) == frames;
    // The close comes first in the expression so that it runs even after a short write; its own
    // error also counts as failure.
    ok = sf_close(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "sound synth: short write to %s\n", path.c_str());
    return ok;
}

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    // The unsigned char keeps bytes above 127 from being sign-extended into the hash; the product
    // wraps modulo 2^64.
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

constexpr int OGG = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int CAF = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
constexpr int WAV = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [--report]\n", argv[0]);
        return 2;
    }
    std::filesystem::path out = argv[1];
    bool report = argc > 2 && std::string(argv[2]) == "--report";
    std::filesystem::create_directories(out);

    const auto& list = effects();
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::mutex print;

    // Job 0 is the music (the longest), then one job per effect.
    auto job = [&](size_t j) {
        if (j == 0) {
            Stereo s = render_music();
            double mean_l = 0, mean_r = 0;
            // Each channel's mean is removed before the peak is taken, since the shift changes the
            // peak.
            for (size_t i = 0; i < s.l.size(); ++i) mean_l += s.l[i], mean_r += s.r[i];
            mean_l /= s.l.size();
            mean_r /= s.r.size();
            float mx = 0;
            for (size_t i = 0; i < s.l.size(); ++i) {
                s.l[i] -= static_cast<float>(mean_l);
                s.r[i] -= static_cast<float>(mean_r);
                mx = std::max({mx, std::abs(s.l[i]), std::abs(s.r[i])});
            }
            std::vector<float> inter(s.l.size() * 2);
            for (size_t i = 0; i < s.l.size(); ++i) {
                // One gain for both channels keeps the stereo balance: with mx 1.416 every sample
                // is halved and the loudest lands at 0.708.
                inter[2 * i] = s.l[i] * 0.708f / mx;
                inter[2 * i + 1] = s.r[i] * 0.708f / mx;
            }
            bool good = write(out / "bg_music.ogg", OGG, 2, inter) && write(out / "bg_music.caf", CAF, 2, inter);
            if (!good) ok = false;
            if (report) {
                std::lock_guard lock(print);
                std::printf("bg_music %.3f\n", static_cast<double>(s.l.size()) / SR);
            }
            return;
        }
        const Effect& e = list[j - 1];
        Rng rng(fnv1a(e.base));  // per-sound seed, the same on every machine
        Buf b = make_buf(e.seconds);
        e.render(b, rng);
        // Whatever length the recipe left, the buffer is cut or padded with silence to its nominal
        // length before finishing.
        b.resize(make_buf(e.seconds).size(), 0.0f);
        finish(b, e.loop);
        bool good = e.wav_only ? write(out / (e.base + ".wav"), WAV, 1, b)
                               : write(out / (e.base + ".ogg"), OGG, 1, b) && write(out / (e.base + ".caf"), CAF, 1, b);
        if (!good) ok = false;
        if (report) {
            std::lock_guard lock(print);
            std::printf("%s %.3f%s\n", e.base.c_str(), secs(b), e.loop ? " loop" : "");
        }
    };

    // hardware_concurrency may return 0 when unknown, which becomes one thread; 16 becomes 8.
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each job to one thread. With 3 effects, jobs 0 to 3 run,
            // and each thread stops at its first number above 3.
            for (size_t j; (j = next++) <= list.size();) job(j);
        });
    // The threads use main's locals by reference, and ok is final only after all have joined.
    for (auto& t : pool) t.join();
    return ok ? 0 : 1;
}
