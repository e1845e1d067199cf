// The scene manager: named scenes made by registered factories, each drawn in its own view group,
// and changes between them with a fade.
//
// A change, go_to(name, "fade", T), asked at time 0 (the scene in the view before is "old"):
//
//   at go_to     new:create(view)   only when the scene is not loaded yet; the new scene is current
//                                   from here on (current_name() answers its name inside create)
//                old:hide(Will)
//   0 .. T/2     the old view fades out (alpha 1 -> 0)
//   at T/2       old:hide(Did)      the old view is hidden; a scene that removes itself does it here
//                new:show(Will)
//   T/2 .. T     the new view fades in (alpha 0 -> 1)
//   at T         new:show(Did)      the change is over
//
// The phases after go_to run in the frame update, on the first frame at or after their time; with no
// old scene the first half is an empty screen. Without the "fade" effect, or with a time of 0, both
// halves end on the next frame update (old:hide Did, new:show Will, new:show Did in one update).
// A scene's own timings (the "2 x effect time after creation" waits) therefore count from create,
// which runs inside go_to.
//
// While a change runs, an invisible full-screen blocker above every scene view claims all touches (a
// touch that began on it, or that was held by an object of a scene when the change began, stays with
// it until it ends). A go_to asked while a change runs is ignored, as is a go_to of the current scene
// or of a name nobody registered.
//
// remove(name) runs the scene's destroy, removes its view (cancelling the view's tweens and timers)
// and drops the scene object; the next go_to builds it anew. The game's scenes call it for themselves
// from their hide Did. A scene that is hidden but not removed keeps its view, hidden, and is shown
// again (no second create) when it is gone to next time.
//
// Scene views live in one root group made on the stage when the manager is first used, so anything
// put on the stage afterwards (the letterbox bars) stays above every scene. Each view is named after
// its scene.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"
#include "engine/runtime.hpp"

namespace eng {

// The two moments of a show or a hide: before the view's fade, and after it.
enum class ScenePhase { Will, Did };
const char* phase_name(ScenePhase phase);  // "will", "did"

class Scene {
  public:
    virtual ~Scene() = default;
    virtual void create(Group& view) { (void)view; }
    virtual void show(ScenePhase phase) { (void)phase; }  // Will, then Did
    virtual void hide(ScenePhase phase) { (void)phase; }  // Will, then Did
    virtual void destroy() {}
    // The back key while this scene is current. Answers whether the scene has a handler of its own
    // (true even when it chooses to do nothing); false hands the key to the default routing.
    virtual bool on_back_button_pressed() { return false; }

    // Another module's hook on this scene's hide Will, run right after the scene's own handler:
    // what a scene started goes when the scene goes. The hooks are dropped with the scene.
    void on_hide_will(std::function<void()> fn) { hide_will_hooks_.push_back(std::move(fn)); }

    bool is_loaded = false;  // the scene's own flag (its show Did sets it)
    GroupPtr view;           // made by the manager before create
    const std::string& name() const { return name_; }

  private:
    friend class Scenes;
    std::string name_;
    std::vector<std::function<void()>> hide_will_hooks_;
};

using ScenePtr = std::shared_ptr<Scene>;
using SceneFactory = std::function<ScenePtr()>;

class Scenes {
  public:
    Scenes() = default;
    ~Scenes() = default;  // with the runtime: no scene hooks run then

    void register_scene(const std::string& name, SceneFactory factory);
    // True when a change was started.
    bool go_to(const std::string& name, std::string_view effect = "", double time_ms = 0);
    const std::string& current_name() const { return current_; }  // "" before the first go_to
    ScenePtr get(const std::string& name) const;                  // nullptr when not loaded
    template <class T>
    std::shared_ptr<T> get_as(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(get(name));
    }
    void remove(const std::string& name);
    bool changing() const { return change_.running; }
    Group& root();  // where the scene views live (made on first use)
    // The current scene's back-key handler; false when there is no scene or it has none.
    bool back_button_pressed();

  private:
    struct Change {
        bool running = false;
        std::string from, to;
        double start = 0, time = 0;
        bool fade = false;
        bool half_done = false;
    };
    void update(double now);
    void finish_first_half();
    void finish_second_half();
    void block(bool on);
    Obj blocker();

    std::map<std::string, SceneFactory> factories_;
    std::map<std::string, ScenePtr> loaded_;
    std::string current_;
    Change change_;
    GroupPtr root_;
    Obj blocker_;
    UpdaterId updater_ = 0;
};

// The runtime's scene manager (made on first use, with nothing on the stage until a scene is
// registered or gone to; a test's Runtime::reset drops it).
Scenes& scenes();

}  // namespace eng
