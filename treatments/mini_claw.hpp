// The claw crane of the stomach treatment: a claw hangs on a rope from a pin near the top and swings
// from side to side over six candies. A tap stops the swing and lets the claw down 300 px along the
// line of its angle at 300 px per second; a candy that comes within 25 px of the point between its
// open jaws is caught, pulled up and crushed into coloured particles. When every candy is gone the
// game reports its win 1000 ms later.
//
// The game's coordinates have their origin at its centre: the stomach scene puts it at the content
// centre, fades it in and calls `start` when the fade-in ends (taps count only from then on). The
// scene owns the crush emitter "e_crush" and its types "p_crush_1" ... "p_crush_7"
// (make_crush_particles gives the settings); the game moves and starts it and hands it back to its
// own parent before its display tree goes.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/events.hpp"
#include "frame/lib_object.hpp"
#include "treatments/mini_game.hpp"

namespace mini_claw {

inline constexpr double kInitialLength = 100;  // the hook's distance below the pin while parked
inline constexpr double kDropLength = 300;     // px, at kDropSpeed
inline constexpr double kDropSpeed = 300;      // px per second
inline constexpr double kCatchRadius = 25;
inline constexpr double kSwingAngle = 45;
inline constexpr double kSweepMs = 2000;  // from one side to the other
inline constexpr double kWinDelayMs = 1000;

struct CandyKind {
    std::string image;
    double width = 0, height = 0;
    std::vector<int> particles;  // crush particle type numbers
};
const std::vector<CandyKind>& candy_kinds();   // eight
const std::vector<eng::Point>& candy_spots();  // eleven

// A candy not yet caught: its item key and position in the game's coordinates.
struct Target {
    std::string idx;
    double x = 0, y = 0;
};
using Targets = std::shared_ptr<std::vector<Target>>;

struct CrushInfo {
    std::vector<int> particles;
    std::optional<double> x, y;  // content coordinates
};

class Claw : public lib_object::Object {
  public:
    struct Params {
        Targets targets;
        std::function<eng::Obj(const std::string& idx)> catch_callback;  // the caught candy, or null
        std::function<void(const CrushInfo&)> crush_callback;
        std::function<void()> park_callback;
    };
    Params params;

    double initial_length = kInitialLength;
    double pinpoint_x = 0, pinpoint_y = 20;  // between the jaws, in the hook group
    bool opened = false;
    eng::Obj catched_item;

    void create();
    void open(bool on, bool wide = false);
    void grab(const eng::Obj& candy);
    void crush(std::function<void()> callback);
    void update_rope();
    void check_catch();
    // No argument: only stops the rope's tween. true: down; false: back up to the parked length.
    void stretch(std::optional<bool> down = std::nullopt);

    eng::GroupPtr hook() const;
    bool moving() const { return frame_listener_ != 0; }

  private:
    void attach_step();
    void detach_step();
    void step();
    eng::ListenerId frame_listener_ = 0;
};
using ClawPtr = std::shared_ptr<Claw>;

ClawPtr new_claw(const Claw::Params& params);

class ClawGame : public treatments::MiniGame {
  public:
    Targets targets = std::make_shared<std::vector<Target>>();
    int candy_left = 0;
    bool enabled = false;  // set by start(), when the host's fade-in ends
    int direction = 1;     // the side the current swing heads for
    bool won = false;

    void create();
    void start() override { enabled = true; }
    void spawn_candy(int cnt = 6);
    void swing(bool on);
    void stretch();  // what a tap does
    void check_win();

    ClawPtr claw() const;
};
using ClawGamePtr = std::shared_ptr<ClawGame>;

// The game with its create run and its swing started.
ClawGamePtr new_claw_game();

// The crush particles that the stomach scene makes for the game: the types "p_crush_1" ...
// "p_crush_7" and the emitter "e_crush" (at the origin, unlooped, no marker, nothing attached),
// and their removal.
void make_crush_particles();
void delete_crush_particles();

}  // namespace mini_claw
