/*
 * Builds the particle settings for one splash: the caller chooses picture, weight and lifetime,
 * while the spread, speed, fade and scale set here are the same for every caller.
 */
#include "treatments/splash.hpp"

#include <utility>

namespace treatments {

eng::ParticleParams germ_splash(eng::ParticleImage drop, double weight, double life_ms) {
    return {.images = {std::move(drop)},
            .weight = weight,
            .speed = 150,
            .speed_variation = 25,
            .direction_spread = 360,
            .turn_along_path = true,
            .fade_out_speed = -1,
            .fade_out_delay = 100,
            .scale = 0.5,
            .scale_variation = 0.5,
            .scale_in_speed = 0.25,
            .life = life_ms,
            .kill_off_screen = true};
}

}  // namespace treatments
