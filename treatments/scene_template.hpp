// The skeleton every treatment scene is built on: the scene's life in the scene manager, the game
// object it plays on, the step machine, the Back/Next/step-icon handler, the entry of tools from
// the right and their exits to the left, the host of a full-screen mini-game and the scene's own
// particle emitters. The tools and the hold check are in drag_tool, the tray host in tray_host.
//
// A scene derives from TreatmentScene, gives its description (name, folders, steps and the tool
// item key each step icon hints) and fills in create_step and remove_step. Everything a step
// starts lives in the game object, one of its items or a tool, so destroying the game object on
// leaving cancels all of it; continuations hold weak handles and do nothing once it is gone.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/scene.hpp"
#include "frame/lib_object.hpp"
#include "patients/lib_game.hpp"
#include "patients/lib_items.hpp"
#include "treatments/drag_tool.hpp"
#include "treatments/mini_game.hpp"
#include "treatments/tray_host.hpp"

namespace treatments {

// The patient wags its tail once; anything that is not a patient character (or none) is left alone.
void shake_tail(lib_object::Object* patient);

// --- The scene -----------------------------------------------------------------------------------

struct StepInfo {
    std::string name;        // the icon's name ("button_thermo")
    std::string image_stem;  // "thermometer": "button_thermometer11.png" / "12.png"
    std::string tool_key;    // the item a press on the icon hints
};

struct SceneInfo {
    std::string name;       // the scene manager's name
    std::string image_dir;  // "images/fever/"
    std::string tag;        // debug log tag
    std::vector<StepInfo> steps;
    bool progress_bar = true;
};

// How a tool leaves: what happens at once, an optional nudge in 100 ms, what happens between the
// two movements ("woosh_out" unless given), the movement away to the left in 250 ms and what
// follows the destroy before the continuations.
struct ExitPlan {
    std::function<void()> at_once;
    std::optional<eng::Point> nudge = eng::Point{0, 0};  // none: the away move is the only one
    std::function<void()> between;                       // default: "woosh_out"
    std::optional<double> away_dx;                       // default: -W
    std::function<void()> after;
};

struct EntryOptions {
    std::optional<double> x, y;        // slide target (250, cy + 70)
    std::function<void()> on_arrival;  // after enable(true), before start_hints(true)
    bool hints = true;
};

inline constexpr double kMiniGameFadeMs = 500;  // a mini-game's fade in and out

class TreatmentScene : public eng::Scene, public std::enable_shared_from_this<TreatmentScene> {
  public:
    explicit TreatmentScene(SceneInfo info);

    SceneInfo info;
    ScreenEdges scr;
    double steps_y = 0;
    lib_game::GamePtr game;  // the slot: empty until the scene starts
    bool game_won = false;

    // Scene contract.
    void create(eng::Group& view) override;
    void show(eng::ScenePhase phase) override;
    void hide(eng::ScenePhase phase) override;
    void destroy() override;
    bool on_back_button_pressed() override;

    // The skeleton.
    void start_scene();
    lib_game::GamePtr build_game();
    bool button_handler(lib_items::ControlEvent& event);
    void next_step();
    // Every way out: the first call leaves for the reception, any later one does nothing (Back
    // and the back key can both be used while the first exit is on its way). `by_player` is Back
    // or the back key, after which on_leaving runs just before the scene change.
    void leave(bool by_player);
    bool leaving() const { return leaving_; }
    void log(const std::string& message) const;

    // What a scene fills in.
    virtual void create_step(int step) = 0;
    // The removal of the step being left; must call then (at once when nothing is to go).
    virtual void remove_step(int /*step*/, std::function<void()> then) { then(); }
    // Whether the steps display's next of that left step hides the display.
    virtual bool next_hides_display(int /*step_left*/) { return false; }
    virtual void setup_game() {}   // the scene's own set-up of a fresh game object
    virtual void before_back() {}  // after Back's bounce, before the patient's be_sad
    virtual void on_leaving() {}   // Back or the back key, just before the scene change
    virtual void create_scene_particles() {}
    // Emitters and particle types the scene made, deleted by clear_scene_particles.
    std::vector<std::pair<std::string, std::vector<std::string>>> scene_emitters;
    void clear_scene_particles();
    // An emitter of the scene moved into a layer of the game object at a content point; nullptr
    // when it does not exist.
    eng::Obj place_emitter(const std::string& name, const std::string& layer, eng::Point at);

    // Tools.
    void enter_tool(const std::string& key, const ToolPtr& tool, EntryOptions options = {});
    void remove_tool(const std::string& key, ExitPlan plan, std::function<void()> then);
    bool tool_leaving(const std::string& key) const;
    template <class T>
    std::shared_ptr<T> item_as(const std::string& key) const {
        if (!game) return nullptr;
        const lib_object::Item* it = game->items.find(key);
        return it ? it->as<T>() : nullptr;
    }
    std::shared_ptr<lib_pets::Character> patient() const { return game ? game->patient() : nullptr; }
    // The cured look: a happy mouth, open eyes, no tears, and a wag of the tail.
    void cheer_patient();
    // The common frame of a tool's callbacks.
    void tool_began(DragTool& tool);
    void tool_ended(bool step_done);
    // One finger: true while a tool is held by another touch than id.
    bool finger_busy(int id) const;

    // Mini-game host: hides the steps display, puts the game at the content centre of the front
    // layer and fades it in (then the bar shows and the game starts); its progress fills the
    // bar; its win hides the bar, destroys the opening tool, heals, and fades the game out, after which the game goes,
    // the sparkles come and the patient wags.
    struct MiniGameOptions {
        bool call_on_next_step = true;  // tells the game object the first step is over
        bool show_bar = true;
        std::string opening_tool;               // destroyed on the win ("" none)
        std::function<void()> heal;             // the patient's healing
        std::optional<eng::Point> sparkles_at;  // none: over the whole patient
        std::function<void()> closed;           // after the fade-out and the wag; none: next_step()
    };
    void open_minigame(const std::string& key, const MiniGamePtr& mini, MiniGameOptions options);

    // The pull-out tray of a step (open, close, the pulled-out pictures).
    TrayHost tray_host{*this};

    // A continuation that runs only while this scene's current game object lives.
    std::function<void()> guard(std::function<void()> fn);

  protected:
    std::map<std::string, std::vector<std::function<void()>>> exits_;  // waiting continuations
    bool stepping_ = false;                                            // a removal and the display's next are under way
    bool leaving_ = false;                                             // an exit has been taken
    void go_reception();
};

}  // namespace treatments
