// The tracking eye: a pupil (the "black") over an optional white that turns toward the finger
// or toward an object followed every frame, never farther than its follow distance from the
// eye's origin, and glides back to its rest point when the finger lifts.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/display.hpp"
#include "engine/events.hpp"
#include "engine/tween.hpp"

namespace eyes {

// What an eye follows after swap_target: nothing, an object every frame, or the touches on an object.
enum class Follow { None, Target, Touch };

struct EyeOptions {
    double center_x = 0, center_y = 0;  // rest point of the pupil (and place of both pictures)
    std::string white_image;
    double white_width = 50, white_height = 50;
    std::optional<double> white_size;  // without white_image: a white circle of this radius
    double stroke = 2;
    std::string black_image;
    double black_width = 25, black_height = 25;
    double black_size = 25;                          // without black_image: a black circle of this radius
    std::optional<double> follow_distance;           // 20 when not given
    eng::Obj target;                                 // followed every frame
    std::weak_ptr<eng::DisplayObject> touch_target;  // whose touches are followed
    bool force_target_mode = false;                  // listen every frame even without a target
};

class TrackingEye : public eng::Group {
  public:
    eng::Obj white;  // may be null (no white asked for)
    eng::Obj black;
    std::weak_ptr<eng::DisplayObject> target;
    std::weak_ptr<eng::DisplayObject> touch_target;
    bool force_target_mode = false;
    double touch_x = 0, touch_y = 0;  // the last point followed, in content coordinates
    double center_x = 0, center_y = 0;
    double follow_distance = 20;

    void updateEye();
    void touch(double x, double y, eng::TouchPhase phase);
    void enterFrame();
    void center_eye();
    void swap_target(Follow mode, const eng::Obj& obj);
    void destroy();

    // What the eye listens to now (for tests and the owner's checks).
    bool listens_to_frames() const { return frame_listener_ != 0; }
    bool listens_to_screen() const { return screen_listener_ != 0; }
    bool listens_to_target() const { return target_listener_ != 0; }
    bool gliding() const;

    // Starts listening as the options say (new_eye calls it once).
    void listen_from_options();

  private:
    void listen_frames();
    void listen_screen();
    void listen_touch_target();
    void stop_listening();
    void cancel_glide();
    void glide_home();

    eng::ListenerId frame_listener_ = 0;
    eng::ListenerId screen_listener_ = 0;
    eng::TouchListenerId target_listener_ = 0;
    std::weak_ptr<eng::DisplayObject> listened_target_;
    eng::TweenId glide_ = 0;
};

// A new eye, standing on the stage until its owner inserts it.
std::shared_ptr<TrackingEye> new_eye(const EyeOptions& options = {});

}  // namespace eyes
