// The germ hunt of the ears treatment: the screen is dark but for a torch light, shaped by a mask
// image, that drifts toward the player's finger at 90 px per second; under it lie the ear's
// background picture and a handful of germs on spots of their own. A tap on a germ squashes it;
// when the last germ's death animation has ended the hunt reports its win.
//
// The hunt knows nothing of ears or patients. Its coordinates have their origin at its centre:
// the ears scene (through the template's mini-game host) puts it at the content centre, fades it
// in and out, fills its progress bar from `progress_callback` (the share of germs tapped, at each
// tap) and heals the ear on the win. The scene owns the splash emitter "e_splash" with
// its type "p_splash" (make_splash_particles gives the settings); the hunt moves and starts it and
// hands it back to its own parent before its display tree goes.
//
// The hunt is live from its construction: the torch follows touches on the dark, germs take taps
// and the ambient sound loops on the hunt's own channel until it is destroyed.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/events.hpp"
#include "patients/lib_pets.hpp"
#include "treatments/mini_game.hpp"

namespace mini_hunt {

inline constexpr int kSpotCount = 16;
inline constexpr double kStopDistance = 10;  // the torch rests this close to its target
inline constexpr double kFrameUnitMs = 1000.0 / 30;
inline constexpr double kMaxFrameFactor = 3;

// The germs' spots, in the hunt's coordinates before the background's mirroring.
const std::vector<eng::Point>& germ_spots();

class GermHunt : public treatments::MiniGame {
  public:
    struct Params {
        int germs_cnt = 5;  // at most kSpotCount
    };
    Params params;

    int cnt = 0;                          // germs placed
    int germs_left = 0;                   // counted down when a germ's death animation has ended
    int alive = 0;                        // counted down at the tap
    double move_to_x = 0, move_to_y = 0;  // the torch's target
    std::optional<double> speed;          // px per frame unit; 3 when unset
    bool won = false;

    void create();
    void spawn_germs(int n = 5);
    void check_win();
    // Sets the torch's target; a missing coordinate keeps the torch's own (no argument: it stops).
    // (Named go_to: goto is a word of the language.)
    void go_to(std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);
    void move();  // one step of the torch; every frame
    void germ_tapped(lib_pets::EarGerm& germ);

    // The torch's position (the mask's place on the masked layer).
    eng::Point torch() const;
    eng::GroupPtr masked() const;
    eng::Obj darkness() const;

  private:
    double prev_frame_ = 0;
    eng::ListenerId frame_listener_ = 0;
    eng::TouchListenerId dark_listener_ = 0;
    bool focused_ = false;
};
using GermHuntPtr = std::shared_ptr<GermHunt>;

// The hunt with its create already run.
GermHuntPtr new_germ_hunt(const GermHunt::Params& params = {});

// The splash particles that the ears scene makes for the hunt: the type "p_splash" and its
// emitter "e_splash" (at the origin, unlooped, no marker, the type attached at 10 a second for
// 100 ms), and their removal.
void make_splash_particles();
void delete_splash_particles();

}  // namespace mini_hunt
