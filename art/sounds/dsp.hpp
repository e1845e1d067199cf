// Small building blocks for the sound recipes: oscillators, filtered noise, envelopes and a formant
// voice. Everything is mono float at 44.1 kHz, time in seconds, and every random number comes from a
// seeded generator so that a build always writes the same sounds.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace synth {

constexpr int SR = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2 * PI;

using Buf = std::vector<float>;

inline Buf make_buf(double seconds) { return Buf(static_cast<size_t>(std::lround(seconds * SR)), 0.0f); }
inline double secs(const Buf& b) { return static_cast<double>(b.size()) / SR; }

// splitmix64: tiny, fast and the same on every platform (std distributions are not).
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uni() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double sym() { return uni() * 2 - 1; }
    double range(double a, double b) { return a + (b - a) * uni(); }
};

// RBJ biquad. Band-pass has 0 dB at its centre so that sweeping it keeps the level even.
struct Biquad {
    enum Kind { LP, HP, BP };
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(Kind k, double fc, double q) {
        fc = std::clamp(fc, 10.0, SR * 0.45);
        double w = TAU * fc / SR, cw = std::cos(w), al = std::sin(w) / (2 * q);
        double a0 = 1 + al;
        switch (k) {
            case LP:
                b0 = (1 - cw) / 2;
                b1 = 1 - cw;
                b2 = (1 - cw) / 2;
                break;
            case HP:
                b0 = (1 + cw) / 2;
                b1 = -(1 + cw);
                b2 = (1 + cw) / 2;
                break;
            case BP:
                b0 = al;
                b1 = 0;
                b2 = -al;
                break;
        }
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 = -2 * cw / a0;
        a2 = (1 - al) / a0;
    }
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

inline void put(Buf& b, long i, double v) {
    if (i >= 0 && i < static_cast<long>(b.size())) b[i] += static_cast<float>(v);
}
inline long at_sample(double t) { return std::lround(t * SR); }
// Gain of sample i of n that ramps the last few milliseconds down, so no event ends in a click.
inline double tail(long i, long n) {
    long f = std::max<long>(1, std::min<long>(132, n / 4));
    return i >= n - f ? static_cast<double>(n - 1 - i) / f : 1.0;
}

// ---- envelopes (t in seconds from the start of the event) ----

// Linear attack, then exponential decay with time constant `tau`.
inline double ad(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}
// Smooth rise to a peak at fraction `peak` of `dur`, then a smooth fall to zero at `dur`.
inline double hump(double t, double dur, double peak) {
    double u = t / dur;
    if (u <= 0 || u >= 1) return 0;
    if (u < peak) {
        double s = std::sin(PI / 2 * u / peak);
        return s * s;
    }
    double c = std::cos(PI / 2 * (u - peak) / (1 - peak));
    return c * c;
}
// Raised-cosine edges of `a` and `r` seconds around a flat middle.
inline double gate(double t, double dur, double a, double r) {
    if (t < 0 || t > dur) return 0;
    double g = 1;
    if (t < a) g = 0.5 - 0.5 * std::cos(PI * t / a);
    if (t > dur - r) g = std::min(g, 0.5 - 0.5 * std::cos(PI * (dur - t) / r));
    return g;
}
// Exponential glide from f0 to f1 over `dur` (held at f1 afterwards).
inline double glide(double t, double dur, double f0, double f1) {
    double u = std::clamp(t / dur, 0.0, 1.0);
    return f0 * std::pow(f1 / f0, u);
}
inline double lerp(double a, double b, double u) { return a + (b - a) * std::clamp(u, 0.0, 1.0); }

// ---- oscillators ----

using Fn = std::function<double(double)>;
using Wave = std::function<double(double)>;  // phase in cycles -> sample

inline double w_sine(double ph) { return std::sin(TAU * ph); }
inline double w_tri(double ph) {  // the first three odd harmonics of a triangle: no aliasing
    double x = TAU * ph;
    return (std::sin(x) - std::sin(3 * x) / 9 + std::sin(5 * x) / 25) * 0.9;
}
inline double w_soft_square(double ph) { return std::tanh(3 * std::sin(TAU * ph)) / std::tanh(3.0); }
inline double w_buzz(double ph) {  // a few harmonics of a saw: reedy but not harsh
    double s = 0;
    for (int k = 1; k <= 8; ++k) s += std::sin(TAU * k * ph) / k;
    return s * 0.6;
}

// Adds `amp(t) * wave(phase)` with a time-varying frequency, for `dur` seconds from `at`.
inline void osc(Buf& b, double at, double dur, const Fn& freq, const Fn& amp, const Wave& wave = w_sine,
                double phase0 = 0) {
    long s0 = at_sample(at), n = at_sample(dur);
    double ph = phase0;
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SR;
        put(b, s0 + i, amp(t) * tail(i, n) * wave(ph));
        ph += freq(t) / SR;
        ph -= std::floor(ph);
    }
}

// A struck tone: sine at f with a short attack and exponential decay.
inline void ping(Buf& b, double at, double f, double amp, double tau, double attack = 0.001) {
    double dur = std::min(attack + tau * 7, 3.0);
    osc(
        b, at, dur, [f](double) { return f; }, [=](double t) { return amp * ad(t, attack, tau); });
}

// A bell or glass: inharmonic partials, the higher ones dying sooner.
inline void bell(Buf& b, double at, double f, double amp, double tau,
                 std::initializer_list<double> ratios = {1.0, 2.0, 2.76, 4.07, 5.40}) {
    int k = 0;
    for (double r : ratios) {
        double a = amp / (1 + 0.8 * k);
        ping(b, at, f * r, a, tau / (1 + 0.7 * k), 0.0015);
        ++k;
    }
}

// A click: a very short ping, optionally with a sample-long spike of noise in front.
inline void click(Buf& b, double at, double f, double amp, double tau = 0.003) { ping(b, at, f, amp, tau, 0.0003); }

// Karplus-Strong plucked string.
inline void pluck(Buf& b, Rng& r, double at, double f, double dur, double amp, double damping = 0.5) {
    int period = std::max(2, static_cast<int>(std::lround(SR / f)));
    std::vector<double> line(period);
    for (auto& v : line) v = r.sym();
    long s0 = at_sample(at), n = at_sample(dur);
    int idx = 0;
    double prev = 0;
    for (long i = 0; i < n; ++i) {
        double v = line[idx];
        int nxt = (idx + 1) % period;
        double avg = 0.5 * (line[idx] + line[nxt]);
        line[idx] = 0.996 * (damping * avg + (1 - damping) * v);
        idx = nxt;
        double fade = gate(static_cast<double>(i) / SR, dur, 0.0005, 0.02);
        put(b, s0 + i, amp * fade * 0.5 * (v + prev));
        prev = v;
    }
}

// ---- noise ----

// White noise through a (time-varying) filter, times amp(t).
inline void noise(Buf& b, Rng& r, double at, double dur, Biquad::Kind kind, const Fn& fc, double q, const Fn& amp,
                  int stages = 1) {
    long s0 = at_sample(at), n = at_sample(dur);
    std::vector<Biquad> f(stages);
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SR;
        if (i % 16 == 0)
            for (auto& s : f) s.set(kind, fc(t), q);
        double x = r.sym();
        for (auto& s : f) x = s.run(x);
        put(b, s0 + i, amp(t) * tail(i, n) * x);
    }
}
inline Fn fixed(double v) {
    return [v](double) { return v; };
}

// ---- whole-buffer filters ----
inline void filter(Buf& b, Biquad::Kind kind, double fc, double q = 0.707) {
    Biquad f;
    f.set(kind, fc, q);
    for (auto& v : b) v = static_cast<float>(f.run(v));
}
inline void mix(Buf& dst, const Buf& src, double at, double gain) {
    long s0 = at_sample(at);
    for (size_t i = 0; i < src.size(); ++i) put(dst, s0 + static_cast<long>(i), gain * src[i]);
}

// ---- voice ----

struct Formants {
    double f1, f2, f3;
};
// Vowel formants of a small, bright voice (a child-sized pet).
namespace vowel {
constexpr Formants A{950, 1500, 3000};   // "ah"
constexpr Formants I{380, 2800, 3500};   // "ee"
constexpr Formants E{560, 2300, 3100};   // "eh"
constexpr Formants O{600, 1000, 2900};   // "oh"
constexpr Formants U{400, 900, 2600};    // "oo"
constexpr Formants N{300, 1600, 2700};   // closed mouth hum (n, m)
constexpr Formants UH{700, 1300, 2800};  // "uh"
}  // namespace vowel
inline Formants blend(const Formants& a, const Formants& b, double u) {
    u = std::clamp(u, 0.0, 1.0);
    return {lerp(a.f1, b.f1, u), lerp(a.f2, b.f2, u), lerp(a.f3, b.f3, u)};
}
inline Formants scaled(const Formants& a, double s) { return {a.f1 * s, a.f2 * s, a.f3 * s}; }

using FormantFn = std::function<Formants(double)>;

// Additive voiced sound: the harmonics of the pitch weighted by three formant peaks, plus a little
// breath noise through the first two formants. `bright` tilts the source spectrum.
inline void voice(Buf& b, Rng& r, double at, double dur, const Fn& pitch, const FormantFn& form, const Fn& amp,
                  double breath = 0.08, double bright = 0.8) {
    long s0 = at_sample(at), n = at_sample(dur);
    const double gains[3] = {1.0, 0.6, 0.22};
    const double bws[3] = {130, 180, 260};
    Biquad n1, n2;
    double ph = 0;
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SR;
        double f0 = pitch(t);
        Formants fm = form(t);
        const double fr[3] = {fm.f1, fm.f2, fm.f3};
        double s = 0;
        for (int k = 1; k * f0 < 7500; ++k) {
            double f = k * f0, g = 0;
            for (int j = 0; j < 3; ++j) {
                double hw = std::max(bws[j], 0.55 * f0) * 0.5;
                double d = (f - fr[j]) / hw;
                g += gains[j] / (1 + d * d);
            }
            s += g * std::sin(TAU * k * ph) / std::pow(k, bright * 0.5);
        }
        if (i % 16 == 0) {
            n1.set(Biquad::BP, fm.f1, 3);
            n2.set(Biquad::BP, fm.f2, 4);
        }
        double w = r.sym();
        s = 0.35 * s + breath * (n1.run(w) + 0.7 * n2.run(w));
        put(b, s0 + i, amp(t) * tail(i, n) * s);
        ph += f0 / SR;
        ph -= std::floor(ph);
    }
}

// Vibrato: pitch times (1 + depth * sin) after `delay` seconds, fading in over 0.1 s.
inline double vibrato(double t, double rate, double depth, double delay = 0.1) {
    if (t < delay) return 1;
    double fade = std::min(1.0, (t - delay) / 0.1);
    return 1 + depth * fade * std::sin(TAU * rate * (t - delay));
}

// ---- finishing ----

// Removes DC, fades the edges (unless the sound loops) and scales the peak to `peak` (-3 dBFS), but
// never above an RMS of `rms_cap` (-14 dBFS): steady beeps and hums would otherwise be much louder
// than clicks of the same peak.
inline void finish(Buf& b, bool loop, double peak = 0.708, double rms_cap = 0.2) {
    double mean = 0;
    for (float v : b) mean += v;
    mean /= std::max<size_t>(1, b.size());
    for (auto& v : b) v = static_cast<float>(v - mean);
    if (!loop) {
        long fi = std::min<long>(at_sample(0.002), b.size() / 4), fo = std::min<long>(at_sample(0.012), b.size() / 4);
        for (long i = 0; i < fi; ++i) b[i] *= static_cast<float>(static_cast<double>(i) / fi);
        for (long i = 0; i < fo; ++i) b[b.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / fo);
    }
    float mx = 0;
    for (float v : b) mx = std::max(mx, std::abs(v));
    if (mx <= 0) return;
    double sq = 0;
    for (float v : b) sq += static_cast<double>(v) * v;
    double rms = std::sqrt(sq / b.size()) * peak / mx;
    double gain = peak / mx * std::min(1.0, rms_cap / rms);
    for (auto& v : b) v = static_cast<float>(v * gain);
}

// Renders `len + xfade` seconds and folds the tail onto the head with an equal-power crossfade, so the
// result repeats without a seam. Use it for the noisy parts of a loop; strictly periodic tones can be
// added afterwards as they are.
inline Buf seamless(double len, double xfade, const std::function<void(Buf&)>& render) {
    Buf ext = make_buf(len + xfade);
    render(ext);
    Buf out = make_buf(len);
    long x = at_sample(xfade);
    for (size_t i = 0; i < out.size(); ++i) out[i] = ext[i];
    for (long i = 0; i < x; ++i) {
        double u = (i + 0.5) / x;
        out[i] = static_cast<float>(ext[i] * std::sin(PI / 2 * u) + ext[out.size() + i] * std::cos(PI / 2 * u));
    }
    return out;
}

}  // namespace synth
