// The background tune: 16 bars at 120 beats a minute in C major (32 s), rendered into a circular
// buffer. Notes that ring past the end wrap round to the start, so the loop has no seam.
#include "recipes.hpp"

namespace synth {
namespace {

constexpr double BPM = 120;
constexpr double BEAT = 60.0 / BPM;
constexpr int BARS = 16;
constexpr long LOOP = static_cast<long>(BARS * 4 * BEAT * SR);

double midi_hz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12); }

struct Loop {
    Stereo s{Buf(LOOP, 0.0f), Buf(LOOP, 0.0f)};
    void add(long i, double v, double pan) {  // pan -1 (left) .. 1 (right), equal power
        long k = ((i % LOOP) + LOOP) % LOOP;
        double a = (pan + 1) * PI / 4;
        s.l[k] += static_cast<float>(v * std::cos(a));
        s.r[k] += static_cast<float>(v * std::sin(a));
    }
};

// Sine partials with a shared envelope: attack, decay to sustain, release after `len` seconds.
struct Voice {
    std::vector<std::pair<double, double>> partials;  // ratio, level
    double attack, decay, sustain, release;
    double vib_rate = 0, vib_depth = 0;
};

void note(Loop& m, const Voice& v, double beat, double beats, double midi, double amp, double pan) {
    double f = midi_hz(midi), len = beats * BEAT;
    long s0 = std::lround(beat * BEAT * SR), n = std::lround((len + v.release) * SR);
    double ph = 0;
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SR;
        double e = t < v.attack ? t / v.attack : v.sustain + (1 - v.sustain) * std::exp(-(t - v.attack) / v.decay);
        if (t > len) e *= std::exp(-(t - len) / (v.release / 5));
        if (i > n - 64) e *= static_cast<double>(n - i) / 64;
        double s = 0;
        for (auto [r, lv] : v.partials) s += lv * std::sin(TAU * r * ph);
        m.add(s0 + i, amp * e * s, pan);
        double vib = v.vib_depth > 0 && t > 0.15 ? 1 + v.vib_depth * std::sin(TAU * v.vib_rate * (t - 0.15)) : 1;
        ph += f * vib / SR;
        ph -= std::floor(ph);
    }
}

// Melody: (start beat within the bar, length in beats, MIDI note), bar by bar.
struct N {
    double beat, len, midi;
};
const std::vector<std::vector<N>> MELODY = {
    {{0, 1, 76}, {1, 1, 79}, {2, 1.5, 84}, {3.5, 0.5, 79}},              // C
    {{0, 1, 81}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 2, 72}},              // Am
    {{0, 0.5, 77}, {0.5, 0.5, 81}, {1, 1, 84}, {2, 1, 81}, {3, 1, 77}},  // F
    {{0, 1, 79}, {1, 1, 74}, {2, 1, 71}, {3, 1, 74}},                    // G
    {{0, 0.5, 76}, {0.5, 0.5, 76}, {1, 1, 79}, {2, 1, 84}, {3, 1, 86}},  // C
    {{0, 1.5, 84}, {1.5, 0.5, 81}, {2, 1, 79}, {3, 1, 76}},              // Am
    {{0, 1, 77}, {1, 1, 81}, {2, 1, 79}, {3, 1, 77}},                    // F
    {{0, 2, 79}, {2, 1, 74}, {3, 1, 71}},                                // G
    {{0, 1, 81}, {1, 0.5, 79}, {1.5, 0.5, 77}, {2, 2, 81}},              // F
    {{0, 1, 79}, {1, 0.5, 77}, {1.5, 0.5, 76}, {2, 2, 74}},              // G
    {{0, 1, 76}, {1, 1, 79}, {2, 1, 83}, {3, 1, 79}},                    // Em
    {{0, 2, 81}, {2, 1, 76}, {3, 1, 72}},                                // Am
    {{0, 0.5, 77}, {0.5, 0.5, 79}, {1, 1, 81}, {2, 1, 84}, {3, 1, 81}},  // F
    {{0, 1, 83}, {1, 1, 79}, {2, 1, 74}, {3, 1, 79}},                    // G
    {{0, 2, 84}, {2, 1, 79}, {3, 1, 76}},                                // C
    {{0, 1, 79}, {1, 1, 77}, {2, 1, 74}, {3, 1, 71}},                    // G, leading back to the top
};

// Chords as MIDI root (bass octave) and the three chord tones for the keys.
struct Chord {
    int root;
    int tones[3];
};
const Chord C{36, {60, 64, 67}}, Am{45, {57, 60, 64}}, F{41, {57, 60, 65}}, G{43, {55, 59, 62}}, Em{40, {55, 59, 64}};
const std::vector<Chord> CHORDS = {C, Am, F, G, C, Am, F, G, F, G, Em, Am, F, G, C, G};

}  // namespace

Stereo render_music() {
    Loop m;
    Rng r(20260101);
    const Voice lead{{{1, 1.0}, {2, 0.25}, {3, 0.08}}, 0.02, 0.25, 0.55, 0.25, 5.0, 0.004};
    const Voice keys{{{1, 1.0}, {4, 0.18}, {10, 0.03}}, 0.003, 0.18, 0.0, 0.15};
    const Voice pad{{{1, 1.0}, {2, 0.12}, {3, 0.05}}, 0.35, 1.0, 0.8, 0.6};
    const Voice bass{{{1, 1.0}, {2, 0.35}, {3, 0.08}}, 0.008, 0.35, 0.3, 0.12};

    for (int bar = 0; bar < BARS; ++bar) {
        double b0 = bar * 4.0;
        const Chord& ch = CHORDS[bar];
        for (const N& n : MELODY[bar]) note(m, lead, b0 + n.beat, n.len * 0.92, n.midi, 0.22, 0.2);
        // keys: an eighth-note broken chord, left of centre
        const int pattern[8] = {0, 2, 1, 2, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) {
            int m0 = ch.tones[pattern[e]] + (e == 4 ? 12 : 0);
            note(m, keys, b0 + e * 0.5, 0.4, m0, e % 2 ? 0.06 : 0.09, -0.35);
        }
        // pad: the chord held softly, spread wide
        for (int k = 0; k < 3; ++k) note(m, pad, b0, 3.9, ch.tones[k] - 12, 0.035, k == 0 ? -0.6 : k == 1 ? 0.0 : 0.6);
        // bass: root on 1 and 3, the fifth on the last offbeat
        note(m, bass, b0, 1.8, ch.root, 0.3, 0);
        note(m, bass, b0 + 2, 1.3, ch.root, 0.26, 0);
        note(m, bass, b0 + 3.5, 0.45, ch.root + 7, 0.2, 0);

        // drums: soft kick on 1 and 3, a brushed snare on 2 and 4, shaker eighths
        for (int beat = 0; beat < 4; ++beat) {
            long s0 = std::lround((b0 + beat) * BEAT * SR);
            if (beat % 2 == 0) {
                double ph = 0;
                for (long i = 0; i < SR * 0.25; ++i) {
                    double t = static_cast<double>(i) / SR;
                    m.add(s0 + i, 0.32 * ad(t, 0.002, 0.07) * std::sin(TAU * ph), 0);
                    ph += glide(t, 0.06, 120, 48) / SR;
                }
            } else {
                Biquad bp;
                bp.set(Biquad::BP, 1800, 0.7);
                for (long i = 0; i < SR * 0.2; ++i) {
                    double t = static_cast<double>(i) / SR;
                    m.add(s0 + i, 0.11 * ad(t, 0.002, 0.05) * bp.run(r.sym()), 0.1);
                }
            }
        }
        Biquad hp;
        hp.set(Biquad::HP, 6500, 0.7);
        for (int e = 0; e < 8; ++e) {
            long s0 = std::lround((b0 + e * 0.5) * BEAT * SR);
            double a = e % 2 ? 0.05 : 0.03;
            for (long i = 0; i < SR * 0.08; ++i) {
                double t = static_cast<double>(i) / SR;
                m.add(s0 + i, a * ad(t, 0.004, 0.018) * hp.run(r.sym()), 0.45);
            }
        }
    }
    return m.s;
}

}  // namespace synth
