// Recipes of the sound effects. Short and friendly: soft attacks, nothing shrill for long.
#include "recipes.hpp"

namespace synth {
namespace {

using K = Biquad::Kind;

// ---- shared pieces ----

// A syllable of the pet's voice: breathy onset (`h`), then a vowel glide from `from` to `to`.
void syllable(Buf& b, Rng& r, double at, double dur, double p0, double p1, Formants from, Formants to, double amp = 1,
              double h = 0, double breath = 0.08) {
    // The breath starts 60% of `h` ahead of the vowel and overlaps it for the rest, so callers
    // need `at` to be at least `0.6 * h` or the start goes negative. The tightest case is au5:
    // 0.03 - 0.6 * 0.04 leaves 0.006 s. With `h` at 0 the syllable starts directly on the vowel.
    if (h > 0)
        noise(b, r, at - h * 0.6, h, K::BP, fixed(from.f2), 1.5, [=](double t) { return 0.3 * amp * hump(t, h, 0.7); });
    // The vowel blend and the pitch glide both run over the whole of `dur`. The closing gate time
    // is capped so that a short syllable keeps a body: 0.12 s gives 0.048 s, while from 0.2 s
    // upwards it stays at 0.08 s.
    voice(
        b, r, at, dur, [=](double t) { return glide(t, dur, p0, p1) * vibrato(t, 6, 0.012, 0.12); },
        [=](double t) { return blend(from, to, t / dur); },
        [=](double t) { return amp * gate(t, dur, 0.03, std::min(0.08, dur * 0.4)); }, breath);
}

// "f"/"s"/"ch": a hiss band with a soft rise and fall.
void fricative(Buf& b, Rng& r, double at, double dur, double fc, double q, double amp) {
    noise(
        b, r, at, dur, K::BP, fixed(fc), q, [=](double t) { return amp * hump(t, dur, 0.35); }, 2);
}

// Wet squish: a resonant band sweeping down through low noise, plus a little bubble.
void squish(Buf& b, Rng& r, double at, double f_hi, double f_lo, double dur, double bubble_f) {
    // The sweep is finished after 60% of `dur`, so the tail stays at the low end. For sc4_squish
    // that is 1800 to 300 Hz in 0.204 s of 0.34 s.
    noise(
        b, r, at, dur, K::BP, [=](double t) { return glide(t, dur * 0.6, f_hi, f_lo); }, 4,
        [=](double t) { return 2.2 * ad(t, 0.006, dur * 0.22); });
    noise(b, r, at, dur * 0.5, K::LP, fixed(900), 0.7, [=](double t) { return 0.5 * ad(t, 0.003, 0.03); });
    // The bubble keeps its own 0.12 s length whatever `dur` is, so the buffer must reach at least
    // 0.14 s past `at`. Its pitch falls to 55%, for example 520 to 286 Hz.
    osc(
        b, at + 0.02, 0.12, [=](double t) { return glide(t, 0.1, bubble_f, bubble_f * 0.55); },
        [](double t) { return 0.35 * ad(t, 0.004, 0.035); });
}

// Water drop: a sine that leaps up in pitch as it dies.
void droplet(Buf& b, double at, double f0, double f1, double amp) {
    // The leap takes 35 ms, about as long as the 0.03 decay, so the rise is still heard before the
    // tone fades. The length is fixed at 0.12 s, which callers must leave free after `at`.
    osc(
        b, at, 0.12, [=](double t) { return glide(t, 0.035, f0, f1); },
        [=](double t) { return amp * ad(t, 0.001, 0.03); });
}

// Wooden or ceramic knock: a handful of decaying modes.
void knock(Buf& b, double at, std::initializer_list<double> modes, double amp, double tau) {
    // Position in the list sets the weight: the first mode is the loudest and rings longest, so
    // the order of `modes` matters.
    int k = 0;
    for (double f : modes) {
        // With {900, 1450, 2300}, `amp` 0.8 and `tau` 0.02, the levels are 0.8, 0.5 and 0.36 and
        // the decays 0.02, 0.0133 and 0.01.
        ping(b, at, f, amp / (1 + 0.6 * k), tau / (1 + 0.5 * k), 0.0008);
        ++k;
    }
}

// Crackle: many tiny band-passed grains scattered over [at, at + dur).
void crackle(Buf& b, Rng& r, double at, double dur, int grains, double f_lo, double f_hi, double amp) {
    for (int g = 0; g < grains; ++g) {
        // These draws happen in the order written, so reordering them or adding one changes this
        // crackle and whatever later takes numbers from the same `r`. Only the start is kept
        // inside the span: a grain begun at its very end can run up to 12 ms past it.
        double t0 = at + r.uni() * dur, len = r.range(0.003, 0.012), a = amp * r.range(0.3, 1.0);
        // The band centre is drawn while the arguments are evaluated, so before noise can use `r`
        // itself.
        noise(b, r, t0, len, K::BP, fixed(r.range(f_lo, f_hi)), 2,
              [=](double t) { return a * ad(t, 0.0005, len * 0.3); });
    }
}

// Electric motor: a buzzy tone with gear ripple, low-passed.
void motor(Buf& b, Rng& r, double at, double dur, const Fn& freq, double amp, double whine) {
    // The motor is built from time 0 in its own buffer so that the low-pass below touches nothing
    // already in `b`. In sc7_lifter_start this keeps the relay click unfiltered.
    Buf m = make_buf(dur);
    // The ripple factor moves between 0.6 and 1.0, 19 times a second, so the tone throbs but does
    // not drop out.
    osc(
        m, 0, dur, freq,
        [=](double t) { return amp * gate(t, dur, 0.05, 0.08) * (0.8 + 0.2 * std::sin(TAU * 19 * t)); }, w_buzz);
    // The whine follows the motor at eight times its pitch, and `whine` is a share of `amp`: 0.12
    // with an `amp` of 0.8 gives a level of 0.096.
    osc(
        m, 0, dur, [&](double t) { return freq(t) * 8; },
        [=](double t) { return whine * amp * gate(t, dur, 0.08, 0.08); });
    noise(m, r, 0, dur, K::BP, fixed(2500), 1, [=](double t) { return 0.15 * amp * gate(t, dur, 0.05, 0.08); });
    // The cutoff lies above the whine of the present callers, whose highest is 8 * 130 = 1040 Hz,
    // so it mainly dulls the buzz and the noise.
    filter(m, K::LP, 2200);
    mix(b, m, at, 1);
}

// ---- the effects ----

void snd_generic(Buf& b, Rng&) {  // a round pop, also the button click
    osc(
        b, 0, 0.15, [](double t) { return glide(t, 0.05, 950, 380); }, [](double t) { return ad(t, 0.001, 0.028); });
    click(b, 0, 2600, 0.3, 0.0015);
}

void full1(Buf& b, Rng&) {  // success: a rising arpeggio of bells and a held top note
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    // The bells start at 0.02, 0.11, 0.20 and 0.29 s, and only the last gets the louder, longer
    // setting.
    for (int i = 0; i < 4; ++i) bell(b, 0.02 + 0.09 * i, notes[i], i == 3 ? 0.55 : 0.4, i == 3 ? 0.45 : 0.25);
    // The third note sounds again under the top one. 0.29 is the start of the last arpeggio step,
    // so a change to the 0.09 spacing has to be carried over here and to the ping.
    bell(b, 0.29, 1568.0, 0.2, 0.4);
    // An octave below the first note, 1046.5 / 2, to give the held chord a base.
    ping(b, 0.29, 523.25, 0.25, 0.35, 0.01);
}

void woosh_in(Buf& b, Rng& r) {
    double d = 0.5;
    noise(
        b, r, 0.02, d, K::BP, [=](double t) { return glide(t, d, 320, 3000); }, 1.3,
        [=](double t) { return hump(t, d, 0.72); }, 2);
    noise(b, r, 0.02, d, K::LP, fixed(500), 0.7, [=](double t) { return 0.25 * hump(t, d, 0.65); });
}

// woosh_in turned round: the band falls instead of rising, and the hump position is mirrored from
// 0.72 to 0.28, so the loudest moment comes early.
void woosh_out(Buf& b, Rng& r) {
    double d = 0.5;
    noise(
        b, r, 0.0, d, K::BP, [=](double t) { return glide(t, d, 3000, 300); }, 1.3,
        [=](double t) { return hump(t, d, 0.28); }, 2);
    noise(b, r, 0.0, d, K::LP, fixed(500), 0.7, [=](double t) { return 0.25 * hump(t, d, 0.35); });
}

void open_mouth2(Buf& b, Rng& r) {  // "aah"
    syllable(b, r, 0.05, 0.7, 330, 350, vowel::UH, vowel::A, 1, 0.06, 0.12);
}

void high_five(Buf& b, Rng& r) {  // "hai - five!" and a sparkle
    syllable(b, r, 0.06, 0.3, 430, 500, vowel::A, vowel::I, 1, 0.06);
    // The first syllable ends at 0.36, which leaves a short gap before the "f". The hiss then runs
    // to 0.50 and overlaps the vowel starting at 0.49, so the two join without a hole.
    fricative(b, r, 0.42, 0.08, 5000, 1.2, 0.35);
    syllable(b, r, 0.49, 0.38, 560, 600, vowel::A, vowel::I, 1.1);
    // A short "v" breath laid over the last 20 ms of the vowel, which ends at 0.87.
    noise(b, r, 0.85, 0.06, K::BP, fixed(3500), 1, [](double t) { return 0.15 * hump(t, 0.06, 0.3); });
    bell(b, 0.86, 1568, 0.12, 0.18);
    bell(b, 0.93, 2093, 0.12, 0.2);
}

void high_five1(Buf& b, Rng& r) {  // higher and excited, with a long "fiiive"
    syllable(b, r, 0.05, 0.26, 520, 600, vowel::A, vowel::I, 1, 0.05);
    fricative(b, r, 0.36, 0.07, 5200, 1.2, 0.35);
    syllable(b, r, 0.42, 0.55, 620, 760, vowel::A, vowel::I, 1.1);
    const double up[] = {1318.5, 1568.0, 2093.0};
    // The bells start at 0.90, 0.96 and 1.02, the first two while the long vowel is still
    // sounding, as it ends at 0.97.
    for (int i = 0; i < 3; ++i) bell(b, 0.9 + 0.06 * i, up[i], 0.1, 0.16);
}

void high_five2(Buf& b, Rng& r) {  // sing-song "hi-FIVE" falling at the end, with a two-note chime
    syllable(b, r, 0.05, 0.22, 600, 660, vowel::A, vowel::I, 0.9, 0.05);
    fricative(b, r, 0.31, 0.07, 4800, 1.2, 0.35);
    // The pitch drops by a third, 780 to 520 Hz, where the other two high fives rise on this
    // syllable.
    syllable(b, r, 0.37, 0.42, 780, 520, vowel::A, vowel::I, 1.1);
    ping(b, 0.82, 1046.5, 0.15, 0.15, 0.004);
    ping(b, 0.9, 1568.0, 0.15, 0.2, 0.004);
}

void hand_clap(Buf& b, Rng& r) {
    // Three 8 ms bursts at slightly uneven steps of 9 and 10 ms, short enough not to overlap,
    // stand for hands that do not land all at once.
    for (double t0 : {0.0, 0.009, 0.019})
        noise(b, r, t0, 0.008, K::BP, fixed(1150), 1, [](double t) { return 1.2 * ad(t, 0.0005, 0.002); });
    // The body starts at 0.027, exactly where the third burst ends (0.019 + 0.008). The bright
    // layer and the low ping share that start, so move the three together.
    noise(b, r, 0.027, 0.3, K::BP, fixed(1250), 0.8, [](double t) { return 1.5 * ad(t, 0.0008, 0.045); });
    noise(b, r, 0.027, 0.2, K::HP, fixed(2800), 0.7, [](double t) { return 0.4 * ad(t, 0.0005, 0.02); });
    ping(b, 0.027, 190, 0.25, 0.02);
}

void au5(Buf& b, Rng& r) {  // "ouch!"
    syllable(b, r, 0.03, 0.34, 640, 420, vowel::A, vowel::U, 1, 0.04, 0.1);
    // The vowel ends at 0.37, so 10 ms of silence comes before this burst. That closure is what
    // makes a "ch" out of the hiss, which would otherwise sound like "sh".
    noise(b, r, 0.38, 0.01, K::HP, fixed(2000), 0.7, [](double t) { return 0.6 * ad(t, 0.0005, 0.003); });
    fricative(b, r, 0.385, 0.16, 3400, 1.6, 0.7);
}

void sc8_food_ne(Buf& b, Rng& r) {  // "no-no": the second one lower
    for (int k = 0; k < 2; ++k) {
        double t0 = 0.03 + k * 0.42, p = k == 0 ? 430 : 360;
        voice(
            b, r, t0, 0.09, fixed(p), [](double) { return vowel::N; },
            [](double t) { return 0.5 * gate(t, 0.09, 0.02, 0.02); }, 0.02);
        // The vowel enters 20 ms before the 0.09 s nasal ends, which matches the nasal's closing
        // gate time, so one fades into the other. It starts just under the nasal's pitch: 430
        // gives 421 falling to 366 Hz.
        syllable(b, r, t0 + 0.07, 0.27, p * 0.98, p * 0.85, vowel::O, vowel::U, 1);
    }
}

void sc8_am_am(Buf& b, Rng& r) {  // "nyam nyam nyam", with a crunch in each bite
    for (int k = 0; k < 3; ++k) {
        // Each bite is 15 Hz lower than the one before: 300, 285, 270. The last one starts at 0.79
        // and ends at 1.06.
        double t0 = 0.03 + k * 0.38, p = 300 - 15 * k;
        syllable(b, r, t0, 0.12, p, p * 1.05, vowel::E, vowel::A, 0.9);
        // The nasal holds the pitch on which the syllable ended, 315 Hz in the first bite, and
        // starts 10 ms before that syllable is over, so no step or gap is heard between them.
        voice(
            b, r, t0 + 0.11, 0.16, fixed(p * 1.05), [](double) { return vowel::N; },
            [](double t) { return 0.55 * gate(t, 0.16, 0.02, 0.06); }, 0.03);
        crackle(b, r, t0 + 0.1, 0.12, 6, 1500, 3500, 0.6);
    }
}

void ouu(Buf& b, Rng& r) {  // a sad, sighing "ohh"
    // The sigh comes from the breath value of 0.22, well above the 0.08 a syllable uses by
    // default, and from the long 0.4 closing gate time.
    voice(
        b, r, 0.04, 1.1, [](double t) { return glide(t, 1.0, 400, 230) * vibrato(t, 5, 0.02, 0.25); },
        [](double t) { return blend(vowel::O, vowel::U, t / 1.1); }, [](double t) { return gate(t, 1.1, 0.12, 0.4); },
        0.22);
}

void sc1_bush(Buf& b, Rng& r) {  // two shakes of leafy rustle
    for (int k = 0; k < 2; ++k) {
        // The step between the shakes equals `d`, so the second begins exactly where the first
        // ends. Change both numbers together.
        double t0 = 0.02 + k * 0.42, d = 0.42;
        noise(b, r, t0, d, K::BP, fixed(1000), 0.8, [=](double t) { return 0.5 * hump(t, d, 0.3); });
        crackle(b, r, t0, d * 0.9, 90, 2500, 7000, 0.9 - 0.2 * k);
    }
}

void sc2_termometer_in(Buf& b, Rng& r) {  // slide and a tick as it seats
    click(b, 0.005, 3000, 0.5, 0.002);
    noise(b, r, 0.02, 0.1, K::BP, fixed(2200), 2, [](double t) { return 0.25 * hump(t, 0.1, 0.5); });
    // The tick falls 10 ms after the slide has ended at 0.12, and the ping shares its start so
    // that they are heard as one contact.
    click(b, 0.13, 4200, 1.0, 0.004);
    ping(b, 0.13, 900, 0.3, 0.01);
}

// Both thermometer sounds come from here with the end pitches swapped, so they stay matched in
// length and tone.
void thermo_beep(Buf& b, double f0, double f1) {
    double d = 0.52;
    osc(
        b, 0.02, d, [=](double t) { return glide(t, d, f0, f1); },
        [=](double t) { return 0.8 * gate(t, d, 0.01, 0.05); }, w_tri);
    // A quiet octave above the main tone. It repeats the same glide, so a change of pitch curve
    // must be made in both.
    osc(
        b, 0.02, d, [=](double t) { return 2 * glide(t, d, f0, f1); },
        [=](double t) { return 0.15 * gate(t, d, 0.01, 0.05); });
}
void sc2_termometer_up(Buf& b, Rng&) { thermo_beep(b, 700, 1400); }
void sc2_termometer_down(Buf& b, Rng&) { thermo_beep(b, 1400, 700); }

void sc2_tear_drop(Buf& b, Rng&) {
    droplet(b, 0.01, 600, 1800, 1.0);
    droplet(b, 0.13, 900, 2400, 0.3);
}

void sc2_obkladek_01(Buf& b, Rng& r) {  // soft cold pack: a pat, a squelch and ice crackling inside
    ping(b, 0.0, 120, 0.6, 0.04, 0.003);
    // The cutoff starts from 500 Hz and opens with the hump, while the level ripples between 0.4
    // and 1.0 nine times a second for the squelch.
    noise(
        b, r, 0.0, 0.45, K::LP, [](double t) { return 500 + 1200 * hump(t, 0.45, 0.3); }, 2,
        [](double t) { return 0.9 * hump(t, 0.45, 0.2) * (0.7 + 0.3 * std::sin(TAU * 9 * t)); });
    crackle(b, r, 0.05, 0.4, 18, 3000, 6500, 0.8);
}

void sc2_syrup_eat(Buf& b, Rng& r) {  // slurp, then a happy "mmm"
    // The slurp flutters 18 times a second between 0.1 and 1.0 of its level, about nine flutters
    // in the 0.5 s, without going fully silent.
    noise(
        b, r, 0.0, 0.5, K::BP, [](double t) { return glide(t, 0.5, 500, 2400); }, 5,
        [](double t) { return 2.5 * hump(t, 0.5, 0.6) * (0.55 + 0.45 * std::sin(TAU * 18 * t)); });
    // Starts exactly when the slurp ends, so the two lengths are tied together.
    voice(
        b, r, 0.5, 0.38, [](double t) { return glide(t, 0.38, 250, 330); }, [](double) { return vowel::N; },
        [](double t) { return 0.8 * gate(t, 0.38, 0.04, 0.12); }, 0.02);
}

void sc2_bootle_pick(Buf& b, Rng&) {  // plastic tock with a hollow ring, then a light clink
    click(b, 0.005, 1800, 0.6, 0.003);
    ping(b, 0.005, 520, 0.7, 0.06);
    ping(b, 0.005, 1310, 0.3, 0.03);
    bell(b, 0.13, 3100, 0.25, 0.1, {1.0, 1.68, 2.9});
}

void sc3_glass_off(Buf& b, Rng&) {  // clink, and a smaller bounce
    bell(b, 0.01, 2350, 0.8, 0.35, {1.0, 1.58, 2.51, 3.45});
    // The bounce keeps the same list of partials, so it is heard as the same glass. It is less
    // than half as loud and 40 Hz higher.
    bell(b, 0.16, 2390, 0.35, 0.25, {1.0, 1.58, 2.51, 3.45});
}

void sc3_trn_off(Buf& b, Rng& r) {  // thorn pulled out: a tight pluck
    pluck(b, r, 0.01, 740, 0.35, 1.0, 0.9);
    click(b, 0.01, 3500, 0.3, 0.002);
}

void sc3_vejica_off(Buf& b, Rng& r) {  // twig snap: a sharp crack and splinters
    noise(b, r, 0.005, 0.01, K::HP, fixed(1500), 0.7, [](double t) { return 1.5 * ad(t, 0.0003, 0.002); });
    knock(b, 0.005, {900, 1450, 2300}, 0.8, 0.02);
    crackle(b, r, 0.012, 0.06, 6, 1800, 5000, 0.8);
    // A second, lower knock 25 ms after the crack, at half its level, gives the snap some wood.
    knock(b, 0.03, {450, 760}, 0.4, 0.03);
}

void sc3_gosenica_off(Buf& b, Rng& r) {  // caterpillar lifted off: a soft bouncy pluck
    pluck(b, r, 0.01, 330, 0.3, 0.6, 1.0);
    osc(
        b, 0.01, 0.12, [](double t) { return glide(t, 0.08, 520, 260); },
        [](double t) { return 0.6 * ad(t, 0.002, 0.05); });
    // The second bounce starts 40 ms after the first has ended, lower and at half the level.
    osc(
        b, 0.17, 0.1, [](double t) { return glide(t, 0.07, 420, 230); },
        [](double t) { return 0.3 * ad(t, 0.002, 0.04); });
}

void sc3_vata_stick(Buf& b, Rng& r) {  // cotton rubbed three times
    for (int k = 0; k < 3; ++k) {
        // The strokes alternate 1000, 1400, 1000 Hz, like a hand going back and forth. At 0.27 s
        // long and 0.28 s apart they leave 10 ms between them.
        double d = 0.27, fc = k % 2 ? 1400 : 1000;
        noise(b, r, 0.02 + k * 0.28, d, K::BP, fixed(fc), 0.8, [=](double t) { return hump(t, d, 0.5); });
    }
}

void sc3_spray1(Buf& b, Rng& r) {  // pump click and a "pssht"
    ping(b, 0.0, 200, 0.5, 0.015, 0.002);
    click(b, 0.0, 1500, 0.4, 0.003);
    noise(b, r, 0.02, 0.5, K::HP, fixed(3500), 0.7, [](double t) { return 0.6 * gate(t, 0.5, 0.01, 0.2); });
    noise(b, r, 0.02, 0.5, K::BP, fixed(6500), 0.8, [](double t) { return 0.7 * gate(t, 0.5, 0.01, 0.25); });
}

void sc3_kremica(Buf& b, Rng& r) {  // tube squeezed: squelch and squeak
    noise(
        b, r, 0.0, 0.42, K::BP, [](double t) { return glide(t, 0.4, 400, 1200); }, 6,
        [](double t) { return 2.5 * hump(t, 0.42, 0.4) * (0.7 + 0.3 * std::sin(TAU * 13 * t)); });
    // The squeak sits inside the squelch, from 0.08 to 0.36 s, and stays quiet because a tone this
    // high stands out easily.
    osc(
        b, 0.08, 0.28, [](double t) { return glide(t, 0.28, 900, 1300) * vibrato(t, 20, 0.02, 0); },
        [](double t) { return 0.12 * hump(t, 0.28, 0.5); });
}

void sc3_kremica_in(Buf& b, Rng& r) {  // balm spread in two smooth circles
    double d = 0.72;
    // The phase shift of -PI / 2 starts the swell at zero. At 2.6 turns a second it peaks near
    // 0.19 and 0.58 s, which gives the two circles.
    noise(b, r, 0.03, d, K::BP, fixed(700), 1.2,
          [=](double t) { return gate(t, d, 0.08, 0.15) * (0.5 + 0.5 * std::sin(TAU * 2.6 * t - PI / 2)); });
    // Without the phase shift the bright layer runs a quarter turn, about 0.1 s, ahead of the low
    // one, so the colour moves as well as the loudness.
    noise(b, r, 0.03, d, K::BP, fixed(2500), 1,
          [=](double t) { return 0.35 * gate(t, d, 0.08, 0.15) * (0.5 + 0.5 * std::sin(TAU * 2.6 * t)); });
}

void sc3_pinceta_grab(Buf& b, Rng&) {  // two metal tips meeting
    click(b, 0.005, 5200, 0.8, 0.004);
    click(b, 0.005, 3300, 0.5, 0.006);
    click(b, 0.05, 5600, 0.5, 0.004);
    click(b, 0.05, 3500, 0.3, 0.005);
}

void plate_slide(Buf& b, Rng& r, double at, double d, double f0, double f1, double amp) {
    // `r` is captured by reference because sym() has to advance the shared generator. Each
    // evaluation of the envelope takes a fresh number, which roughens the slide into a scrape. The
    // same generator is also handed to noise, so the draws are shared.
    noise(
        b, r, at, d, K::BP, [=](double t) { return glide(t, d, f0, f1); }, 2,
        [=, &r](double t) { return amp * hump(t, d, 0.5) * (0.75 + 0.25 * r.sym()); });
}
void sc6_plate_in(Buf& b, Rng& r) {
    plate_slide(b, r, 0.0, 0.42, 800, 1600, 1.0);
    // The plate touches down at 0.42, the moment the slide ends.
    bell(b, 0.42, 2100, 0.5, 0.12, {1.0, 1.62, 2.24});
}
void sc6_plate_out(Buf& b, Rng& r) {
    bell(b, 0.01, 2200, 0.35, 0.1, {1.0, 1.62, 2.24});
    plate_slide(b, r, 0.05, 0.45, 1600, 700, 1.0);
}

void sc3_klop_plop(Buf& b, Rng&) {  // tick dropping: a round "bloop"
    osc(
        b, 0.005, 0.2, [](double t) { return glide(t, 0.05, 250, 800); }, [](double t) { return ad(t, 0.002, 0.05); });
    ping(b, 0.005, 140, 0.4, 0.03, 0.002);
}

void sc4_ear_amb(Buf& b, Rng& r) {  // inside the ear: soft rumble, airy hiss and a hum that breathes
    // Read before `b` is replaced; the tones below use it as the loop length.
    double len = secs(b);
    // The layers are sized by secs(e), the buffer handed in, and not by `len`, so they fill
    // whatever length they are given. Their levels are steady because a fade would be heard as a
    // dip on every pass of the loop.
    Buf n = seamless(len, 0.3, [&](Buf& e) {
        noise(e, r, 0, secs(e), K::LP, fixed(280), 0.7, fixed(1.0), 2);
        noise(e, r, 0, secs(e), K::BP, fixed(1800), 0.7, fixed(0.08));
    });
    // This replaces the whole content of `b`, so the tones have to be added afterwards or they
    // would be lost.
    b = n;
    // tones that repeat a whole number of times in the loop, so they need no crossfade
    for (size_t i = 0; i < b.size(); ++i) {
        // One swell per loop. At 1.4 s the tones make 110 * 1.4 = 154 and 165 * 1.4 = 231 full
        // cycles. A length such as 1.5 s would give 247.5 for the second and a click at the seam,
        // so check both products when changing the length in the table.
        double t = static_cast<double>(i) / SR, swell = std::sin(TAU * t / len);
        // The swell has opposite signs in the two tones: at its top their levels are 0.08 and
        // 0.016, at its bottom 0.032 and 0.04. The hum therefore shifts in colour instead of just
        // getting louder.
        b[i] += static_cast<float>(0.08 * (0.7 + 0.3 * swell) * std::sin(TAU * 110 * t) +
                                   0.04 * (0.7 - 0.3 * swell) * std::sin(TAU * 165 * t));
    }
}

void sc4_light_switch(Buf& b, Rng& r) {  // "clack": press and latch
    click(b, 0.005, 2200, 0.8, 0.0025);
    noise(b, r, 0.005, 0.004, K::HP, fixed(3000), 0.7, [](double t) { return 0.8 * ad(t, 0.0002, 0.001); });
    // The latch follows 35 ms after the press and is lower and louder, so the ear takes it as the
    // end of the movement.
    click(b, 0.04, 1600, 1.0, 0.004);
    ping(b, 0.04, 420, 0.4, 0.01, 0.0005);
}

void sc4_squish(Buf& b, Rng& r) { squish(b, r, 0.01, 1800, 300, 0.34, 520); }
void sc4_squish1(Buf& b, Rng& r) { squish(b, r, 0.01, 2400, 450, 0.38, 700); }
void sc4_squish2(Buf& b, Rng& r) {
    squish(b, r, 0.01, 1300, 220, 0.3, 400);
    // The droplets start after the squish's own bubble has ended at 0.01 + 0.02 + 0.12 = 0.15.
    droplet(b, 0.16, 1000, 2200, 0.25);
    droplet(b, 0.22, 1300, 2600, 0.18);
}

void sc4_ear_evils(Buf& b, Rng& r) {  // germs giggling "hee-hee-hee", two little voices
    for (int v = 0; v < 2; ++v) {
        // The voices use different steps, so they drift apart: the second lags the first by 0.09 s
        // on the first giggle and by 0.15 s on the fourth.
        double base = v == 0 ? 880 : 1080, start = v == 0 ? 0.04 : 0.13, step = v == 0 ? 0.18 : 0.2;
        int n = v == 0 ? 5 : 4;
        for (int k = 0; k < n; ++k) {
            // Each giggle is 6% lower than the one before, so the first voice goes from 880 to
            // about 687 Hz over its five.
            double p = base * std::pow(0.94, k), t0 = start + k * step, d = 0.12;
            // The "h" begins 15 ms early and overlaps the voice for 10 ms. The start values must
            // stay above 0.015 to keep it inside the buffer.
            noise(b, r, t0 - 0.015, 0.025, K::BP, fixed(3500), 1.5, [](double t) { return 0.3 * hump(t, 0.025, 0.6); });
            voice(
                b, r, t0, d, [=](double t) { return p * vibrato(t, 14, 0.05, 0) * glide(t, d, 1.05, 0.9); },
                [](double) { return scaled(vowel::I, 1.25); },
                [=](double t) { return (v == 0 ? 1.0 : 0.6) * gate(t, d, 0.015, 0.05); }, 0.12, 1.0);
        }
    }
}

void sc2_vata_in(Buf& b, Rng& r) {  // cotton pushed in: soft "thup"
    click(b, 0.005, 1200, 0.5, 0.003);
    noise(b, r, 0.005, 0.04, K::LP, fixed(1500), 0.7, [](double t) { return 0.8 * ad(t, 0.001, 0.012); });
    ping(b, 0.005, 300, 0.7, 0.02, 0.002);
}

void sc4_vata_polica_in1(Buf& b, Rng& r) {  // wooden tray slid onto the shelf, then a knock
    // The random factor makes the tray grate on the shelf. `r` is captured by reference so that
    // each evaluation moves the shared generator on.
    noise(b, r, 0.0, 0.5, K::BP, fixed(600), 1.5,
          [&r](double t) { return 1.0 * hump(t, 0.5, 0.6) * (0.7 + 0.3 * r.sym()); });
    noise(b, r, 0.0, 0.5, K::BP, fixed(1400), 2, [](double t) { return 0.5 * hump(t, 0.5, 0.6); });
    // The knock lands at 0.5, where both slide layers end, so the three times belong together.
    knock(b, 0.5, {220, 480, 910}, 0.9, 0.04);
    click(b, 0.5, 2500, 0.3, 0.002);
}

void sc5_magnifier2(Buf& b, Rng&) {  // zoom in: a rising glide with a shimmer on arrival
    double d = 0.5;
    osc(
        b, 0.01, d, [=](double t) { return glide(t, d, 400, 1600); }, [=](double t) { return 0.6 * hump(t, d, 0.8); });
    // A fifth above the main tone, 600 to 2400 Hz, moving in step with it.
    osc(
        b, 0.01, d, [=](double t) { return 1.5 * glide(t, d, 400, 1600); },
        [=](double t) { return 0.2 * hump(t, d, 0.8); });
    // Enters 50 ms before the glide ends at 0.51, so the arrival has no gap.
    bell(b, 0.46, 2637, 0.2, 0.12);
}

void cs5_spray1(Buf& b, Rng& r) {  // throat spray, held: a steady hiss that loops
    // secs(b) is read before the assignment replaces `b`. Neither layer has an attack or a
    // release, as either would pulse at each repeat while the spray is held.
    b = seamless(secs(b), 0.25, [&](Buf& e) {
        double len = secs(e);
        noise(e, r, 0, len, K::HP, fixed(4000), 0.7,
              [](double t) { return 0.6 * (0.9 + 0.1 * std::sin(TAU * 7 * t)); });
        noise(e, r, 0, len, K::BP, fixed(7000), 1, fixed(0.6));
    });
}

void cs5_tongue_small1(Buf& b, Rng&) {  // boing: a spring wobbling as it settles
    // The wobble starts at 30% of the pitch and dies away: after 0.15 s it is down to about 11%,
    // while the base glides from 300 to 380 Hz.
    auto f = [](double t) {
        return glide(t, 0.4, 300, 380) * (1 + 0.3 * std::exp(-t / 0.15) * std::sin(TAU * 13 * t));
    };
    osc(
        b, 0.005, 0.48, f, [](double t) { return ad(t, 0.003, 0.16); }, w_tri);
    // Calls the same `f`, so the octave wobbles exactly in step with the main tone. It fades
    // sooner, which leaves the end rounder.
    osc(
        b, 0.005, 0.48, [&](double t) { return 2 * f(t); }, [](double t) { return 0.3 * ad(t, 0.003, 0.1); });
}

void cs5_tongue_au(Buf& b, Rng& r) {  // "aow"
    syllable(b, r, 0.04, 0.52, 540, 330, vowel::A, vowel::U, 1, 0.05, 0.12);
}

void germ_hop(Buf& b, double scale, bool down_first) {
    // Both hops derive from `scale`, so one number shifts the whole germ: 1.25 gives 375 to 1125
    // Hz going up and about 1013 to 731 Hz coming down.
    double up0 = 300 * scale, up1 = 900 * scale;
    // Only the order changes with `down_first`. Normally the rise starts at 0 and the fall at
    // 0.12; otherwise the fall comes first and the rise follows at 0.1, after the 0.09 s fall is
    // over.
    double t1 = down_first ? 0.1 : 0.0, t2 = down_first ? 0.0 : 0.12;
    osc(
        b, 0.01 + t1, 0.1, [=](double t) { return glide(t, 0.08, up0, up1); },
        [](double t) { return 0.7 * gate(t, 0.1, 0.005, 0.03); }, w_soft_square);
    osc(
        b, 0.01 + t2, 0.09, [=](double t) { return glide(t, 0.08, up1 * 0.9, up1 * 0.65); },
        [](double t) { return 0.45 * gate(t, 0.09, 0.005, 0.03); }, w_soft_square);
    // This filters the whole of `b` to soften the square wave's upper harmonics, so it must come
    // after both tones, and anything a caller had put in `b` earlier would be dulled too.
    filter(b, Biquad::LP, 4000);
}
void cs5_zlobci1(Buf& b, Rng&) { germ_hop(b, 1.0, false); }
void cs5_zlobci2(Buf& b, Rng&) { germ_hop(b, 1.25, true); }
void cs5_zlobci3(Buf& b, Rng&) { germ_hop(b, 0.8, false); }

void splat(Buf& b, Rng& r, double body, double sweep_hi, int drops) {
    ping(b, 0.0, body, 0.8, 0.03, 0.002);
    noise(
        b, r, 0.0, 0.25, K::LP, [=](double t) { return glide(t, 0.12, sweep_hi, 500); }, 1.2,
        [](double t) { return 1.2 * ad(t, 0.002, 0.05); }, 2);
    // Drops begin at least 0.08 s in, after the first smack. Their start range lies wholly below
    // their end range, so each one rises in pitch.
    for (int k = 0; k < drops; ++k)
        droplet(b, 0.08 + r.uni() * 0.25, r.range(800, 1300), r.range(2000, 3000), r.range(0.15, 0.3));
}
void cs5_zlobec_zmazek1(Buf& b, Rng& r) { splat(b, r, 150, 2500, 3); }
void cs5_zlobec_zmazek2(Buf& b, Rng& r) { splat(b, r, 120, 3200, 4); }
void cs5_zlobec_zmazek3(Buf& b, Rng& r) { splat(b, r, 180, 2000, 2); }
void cs5_zlobec_zmazek4(Buf& b, Rng& r) { splat(b, r, 100, 2800, 5); }

void sc8_us_beep(Buf& b, Rng&) {  // "bip-bip" of the scanner
    for (int k = 0; k < 2; ++k) {
        osc(b, 0.01 + 0.14 * k, 0.1, fixed(1320), [](double t) { return 0.8 * gate(t, 0.1, 0.005, 0.02); });
        // Three times the base pitch at a tenth of its level, which gives the beep a slight edge.
        // Each beep lasts 0.1 s and they start 0.14 s apart, leaving 40 ms of silence.
        osc(b, 0.01 + 0.14 * k, 0.1, fixed(3960), [](double t) { return 0.08 * gate(t, 0.1, 0.005, 0.02); });
    }
}

void sc8_us_bubbling2(Buf& b, Rng& r) {  // gel and tummy: bubbles over a low gurgle, loops
    b = seamless(secs(b), 0.25, [&](Buf& e) {
        double len = secs(e);
        noise(
            e, r, 0, len, K::LP, fixed(220), 0.8, [](double t) { return 0.8 * (0.75 + 0.25 * std::sin(TAU * 3 * t)); },
            2);
        for (int k = 0; k < 26; ++k) {
            // Starts are limited to `len - 0.06` so that each 60 ms bubble finishes inside `e` and
            // is not cut off. This needs a buffer longer than that.
            double t0 = r.uni() * (len - 0.06), f = r.range(300, 900), a = r.range(0.15, 0.35),
                   tau = r.range(0.015, 0.035);
            // The pitch climbs steadily by 24% over the bubble's life: 500 Hz ends at 620 Hz.
            osc(
                e, t0, 0.06, [=](double t) { return f * (1 + 4 * t); },
                [=](double t) { return a * ad(t, 0.002, tau); });
        }
    });
}

void sc7_lifter_move(Buf& b, Rng& r) {  // claw motor running
    // The motor fills the whole buffer, so its length comes from the table. The pitch wavers by 2%
    // around 85 Hz three times a second, which sounds like a load on the motor.
    motor(
        b, r, 0.0, secs(b), [](double t) { return 85 * (1 + 0.02 * std::sin(TAU * 3 * t)); }, 0.8, 0.08);
}

void sc7_lifter_grab(Buf& b, Rng&) {  // ratchet, then the clamp closes
    // The ratchet clicks at 0.005, 0.035 and 0.065, and the clamp at 0.095 lands on the next beat
    // of the same 30 ms rhythm.
    for (double t0 : {0.0, 0.03, 0.06}) click(b, 0.005 + t0, 3000, 0.35, 0.002);
    ping(b, 0.095, 90, 0.8, 0.05, 0.002);
    knock(b, 0.095, {820, 1310, 2230}, 0.6, 0.08);
}

void sc7_candy_crush(Buf& b, Rng& r) {  // crunch
    ping(b, 0.005, 110, 0.6, 0.03, 0.002);
    crackle(b, r, 0.005, 0.08, 30, 1000, 4000, 1.0);
    // The crumbs are much sparser than the bite: 18 grains in 0.3 s against 30 in 0.08 s, at half
    // the level.
    crackle(b, r, 0.08, 0.3, 18, 1200, 5000, 0.5);
}

void sc7_lifter_empty(Buf& b, Rng&) {  // empty claw: a clank and a disappointed "bwom"
    knock(b, 0.005, {640, 1020, 1730}, 0.7, 0.1);
    // Falls a full octave, 500 to 250 Hz, once the clank has had 0.145 s to itself.
    osc(
        b, 0.15, 0.4, [](double t) { return glide(t, 0.35, 500, 250); },
        [](double t) { return 0.5 * gate(t, 0.4, 0.02, 0.15); }, w_tri);
}

void sc7_lifter_start(Buf& b, Rng& r) {  // relay click, motor spinning up
    click(b, 0.005, 2000, 0.6, 0.003);
    // Spins up from 40 to 130 Hz in 0.5 s of the 0.65 s run. The whine, tied to the pitch, climbs
    // with it from 320 to 1040 Hz.
    motor(
        b, r, 0.02, 0.65, [](double t) { return glide(t, 0.5, 40, 130); }, 0.8, 0.12);
}

}  // namespace

// The recipes sit in an unnamed namespace, so other files reach them only through this table, and
// a new one needs a row here.
const std::vector<Effect>& effects() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The number must cover the recipe's last event: woosh_in ends at 0.52 and has
    // 0.55. The first flag is true for exactly the three recipes that build their buffer with
    // seamless.
    static const std::vector<Effect> table = {
        {"snd_generic", 0.22, false, false, snd_generic},
        {"full1", 1.3, false, false, full1},
        {"woosh_in", 0.55, false, false, woosh_in},
        {"woosh_out", 0.52, false, false, woosh_out},
        {"open_mouth2", 0.82, false, false, open_mouth2},
        {"high_five", 1.15, false, false, high_five},
        {"high_five1", 1.2, false, false, high_five1},
        {"high_five2", 1.15, false, false, high_five2},
        {"hand_clap", 0.35, false, false, hand_clap},
        {"au5", 0.62, false, false, au5},
        {"sc8_food_ne", 0.85, false, false, sc8_food_ne},
        {"sc8_am_am", 1.3, false, false, sc8_am_am},
        {"ouu", 1.2, false, false, ouu},
        {"sc1_bush", 0.9, false, false, sc1_bush},
        {"sc2_termometer_in", 0.25, false, false, sc2_termometer_in},
        {"sc2_termometer_up", 0.6, false, false, sc2_termometer_up},
        {"sc2_termometer_down", 0.6, false, false, sc2_termometer_down},
        {"sc2_tear_drop", 0.32, false, false, sc2_tear_drop},
        {"sc2_obkladek_01", 0.6, false, false, sc2_obkladek_01},
        {"sc2_syrup_eat", 0.92, false, false, sc2_syrup_eat},
        {"sc2_bootle_pick", 0.42, false, false, sc2_bootle_pick},
        {"sc3_glass_off", 0.75, false, false, sc3_glass_off},
        {"sc3_trn_off", 0.38, false, false, sc3_trn_off},
        {"sc3_vejica_off", 0.3, false, false, sc3_vejica_off},
        {"sc3_gosenica_off", 0.4, false, false, sc3_gosenica_off},
        {"sc3_vata_stick", 0.9, false, false, sc3_vata_stick},
        {"sc3_spray1", 0.6, false, false, sc3_spray1},
        {"sc3_kremica", 0.5, false, false, sc3_kremica},
        {"sc3_kremica_in", 0.8, false, false, sc3_kremica_in},
        {"sc3_pinceta_grab", 0.2, false, false, sc3_pinceta_grab},
        {"sc6_plate_in", 0.7, false, false, sc6_plate_in},
        {"sc6_plate_out", 0.55, false, false, sc6_plate_out},
        {"sc3_klop_plop", 0.3, false, false, sc3_klop_plop},
        {"sc4_ear_amb", 1.4, true, false, sc4_ear_amb},
        {"sc4_light_switch", 0.2, false, false, sc4_light_switch},
        {"sc4_squish", 0.4, false, false, sc4_squish},
        {"sc4_squish1", 0.44, false, false, sc4_squish1},
        {"sc4_squish2", 0.38, false, false, sc4_squish2},
        {"sc4_ear_evils", 1.1, false, false, sc4_ear_evils},
        {"sc2_vata_in", 0.22, false, false, sc2_vata_in},
        {"sc4_vata_polica_in1", 0.75, false, false, sc4_vata_polica_in1},
        {"sc5_magnifier2", 0.7, false, false, sc5_magnifier2},
        {"cs5_spray1", 1.0, true, true, cs5_spray1},
        {"cs5_tongue_small1", 0.5, false, false, cs5_tongue_small1},
        {"cs5_tongue_au", 0.62, false, false, cs5_tongue_au},
        {"cs5_zlobci1", 0.25, false, false, cs5_zlobci1},
        {"cs5_zlobci2", 0.26, false, false, cs5_zlobci2},
        {"cs5_zlobci3", 0.27, false, false, cs5_zlobci3},
        {"cs5_zlobec_zmazek1", 0.42, false, false, cs5_zlobec_zmazek1},
        {"cs5_zlobec_zmazek2", 0.44, false, false, cs5_zlobec_zmazek2},
        {"cs5_zlobec_zmazek3", 0.4, false, false, cs5_zlobec_zmazek3},
        {"cs5_zlobec_zmazek4", 0.46, false, false, cs5_zlobec_zmazek4},
        {"sc8_us_beep", 0.3, false, false, sc8_us_beep},
        {"sc8_us_bubbling2", 1.4, true, false, sc8_us_bubbling2},
        {"sc7_lifter_move", 1.2, false, false, sc7_lifter_move},
        {"sc7_lifter_grab", 0.45, false, false, sc7_lifter_grab},
        {"sc7_candy_crush", 0.5, false, false, sc7_candy_crush},
        {"sc7_lifter_empty", 0.6, false, false, sc7_lifter_empty},
        {"sc7_lifter_start", 0.7, false, false, sc7_lifter_start},
    };
    return table;
}

}  // namespace synth
