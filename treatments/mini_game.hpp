// What every full-screen mini-game of a treatment is: an object that tells its host of its
// progress and its win, is started once the host's fade-in has ended, and hands the scene's
// particle emitter it played with back to its own parent before its display tree goes.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "frame/lib_object.hpp"

namespace treatments {

class MiniGame : public lib_object::Object {
  public:
    std::function<void()> win_callback;
    std::function<void(double percent)> progress_callback;  // 0 ... 100
    std::string emitter;                                    // the scene's emitter the game moves and starts ("" none)
    bool stop_emitter_on_destroy = false;
    virtual void start() {}  // when the host's fade-in has ended

    // Adds the hand-back of the emitter to this object's on_destroy, after what is there: the
    // emitter is cleared (and stopped when asked) and moved to the parent, where the scene
    // finds it again for the next game.
    void keep_emitter_alive();

  protected:
    void report_progress(double percent) {
        if (progress_callback) progress_callback(percent);
    }
    void report_win() {
        if (win_callback) win_callback();
    }
};
using MiniGamePtr = std::shared_ptr<MiniGame>;

}  // namespace treatments
