// The germ-tapping game of the throat treatment: a close view into the patient's throat with three
// inflamed patches behind the tongue. Germs jump up from behind the tongue one by one; each germ
// tapped bursts and fades one remaining patch a little. When the three patches are gone the game
// is won, no more germs come, and 1500 ms later it tells its host through `win_callback`.
//
// The host (the throat scene, through the template's mini-game host) builds it, puts it at the
// content centre with alpha 0, fades it in over 500 ms and then calls `start`, which starts the
// stream of germs; it fills its progress bar from `progress_callback` (after every burst) and, on
// the win, fades the game out and destroys it. The scene owns the splash emitter "e_gsplash" and
// its types "p_gsplash_1" ... "p_gsplash_6"; the game only moves and starts it, and hands it back
// to its own parent before its display tree goes.
//
// A patch's strength is kept in whole hundredths (100 at the start, each burst takes 10 to 15), so
// that ten bursts of 10 clear a patch exactly; its alpha is the strength divided by 100.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "patients/lib_pets.hpp"
#include "treatments/mini_game.hpp"

namespace mini_germs {

inline constexpr double kGermStartY = 150;
inline constexpr double kJumpYMin = -50, kJumpYMax = 20;
inline constexpr double kWinDelayMs = 1500;

// The win is told once, kWinDelayMs after it; the progress is 100 times fraction().
class ThroatGermsGame : public treatments::MiniGame {
  public:
    std::vector<int> anginas;                    // the patches (1, 2, 3) that still show
    std::array<int, 3> strength{100, 100, 100};  // hundredths; the patch's alpha is strength / 100
    int germ_counter = 0;                        // germs spawned so far
    bool game_won = false;

    void create();
    void start() override { spawn(true); }
    void spawn(bool on);  // starts or stops the stream of germs
    void spawn_germ();    // one germ at once
    void heal();          // fades one remaining patch; every burst calls it
    void check_win();
    // 1 - (sum of the patches' alphas) / 3: 0 at the start, 1 when all are gone.
    double fraction() const;
    // What a tap on a germ does (the germ's began_callback).
    void germ_tapped(lib_pets::ThroatGerm& germ);

    // The patch image of number n (1..3), null once the game is destroyed.
    eng::Obj angina(int n) const;
};
using ThroatGermsGamePtr = std::shared_ptr<ThroatGermsGame>;

// The game with its create already run; the stream of germs waits for start().
ThroatGermsGamePtr new_throat_germs_game();

}  // namespace mini_germs
