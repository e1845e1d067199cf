// The game's sounds as recipes. Each effect renders into a buffer of its own length; the music renders
// its stereo loop.
#pragma once

#include "dsp.hpp"

#include <string>
#include <vector>

namespace synth {

struct Effect {
    std::string base;  // file name in sfx/ without suffix
    double seconds;
    bool loop;      // seamless: no edge fades, the end runs into the start
    bool wav_only;  // written once as .wav instead of .ogg + .caf
    void (*render)(Buf&, Rng&);
};

const std::vector<Effect>& effects();

struct Stereo {
    Buf l, r;
};
Stereo render_music();

}  // namespace synth
