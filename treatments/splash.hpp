// The splash a tapped germ bursts into: drops flung out all round, turned along their path,
// growing a little and fading fast. The germ hunt and the throat's germ game use it with their
// own drop picture, weight and lifetime.
#pragma once
#include "engine/particles.hpp"

namespace treatments {

eng::ParticleParams germ_splash(eng::ParticleImage drop, double weight, double life_ms);

}  // namespace treatments
