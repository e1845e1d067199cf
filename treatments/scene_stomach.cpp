/*
 * Runs a two-step stomach treatment: an ultrasound probe held on the belly leads into a claw crane
 * game, then the patient is fed foods from a tray. In step 1 the probe's touch callbacks drive a
 * shared hold timer, and its completion opens the mini game. In step 2 a pulled food carries its
 * likes with it, and a drop near the mouth is either eaten or refused with a head shake. The flags
 * eating and holding_food tie the pull, drop and chewing callbacks together, so the mouth picture
 * matches what is going on. Each finished chew checks whether enough has been eaten to end the
 * scene.
 */
#include "treatments/scene_stomach.hpp"

#include <algorithm>

#include "engine/audio.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/tween.hpp"
#include "frame/mathlib.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"

namespace scene_stomach {

using treatments::DragTool;

namespace {

const std::string kDir = "images/stomach/";
const std::string kCrushEmitter = "e_crush";

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The strings beside each picture are the patient kinds that accept it; a row with an
// empty list, such as food4.png, is refused by every patient.
const std::vector<FoodRow>& foods_def() {
    static const std::vector<FoodRow> rows = {
        {"food1.png", {"cat", "dog"}}, {"food2.png", {"monkey", "rabbit"}},
        {"food3.png", {"monkey"}},     {"food4.png", {}},
        {"food5.png", {"cat", "dog"}}, {"food6.png", {"monkey", "rabbit"}},
        {"food7.png", {"dog"}},        {"food8.png", {}},
    };
    return rows;
}

bool likes(const FoodRow& row, const std::string& kind) {
    return std::find(row.likes.begin(), row.likes.end(), kind) != row.likes.end();
}

// Turns the food table into tray rows. The menu picture gets the full path while the pulled-out
// picture keeps the bare file name. The likes go into the row's extra record, from where
// food_pulled copies them onto the food in the hand.
std::vector<lib_items::TrayItem> food_rows() {
    std::vector<lib_items::TrayItem> out;
    for (const FoodRow& f : foods_def()) {
        lib_items::TrayItem row;
        row.menu = {kDir + f.image, 62, 54};
        row.out_image = {f.image, 62, 54};
        eng::Value kinds = eng::Value::list();
        for (const std::string& k : f.likes) kinds.push(k);
        row.extra = eng::Value::record({{"likes", kinds}});
        out.push_back(row);
    }
    return out;
}

// --- The probe -------------------------------------------------------------------------------------

void UltrasoundProbe::create() {
    auto img = utils::picture(kDir + "ultrasound.png", 375, 111, view.get());
    // 23 of 375 pixels puts the anchor at about 0.061 of the width, so the object's position is
    // that of the probe head and not the middle of the picture.
    img->anchorX = 23.0 / 375;  // the head at the origin, the cable off to the right
    items["ultrasound"] = img;
    pinpoint_x = 0;
    pinpoint_y = 50;
    margins = {23, 26, 43, 53};
    enable(false);
}

void UltrasoundProbe::enable(bool on) {
    // The base class lets go of a held finger on disable; the probe leaves that to the scene.
    const bool held = is_focus;
    // Hiding the focus flag makes the base class see no held finger, so it has nothing to let go
    // of. The flag is put back afterwards, so a probe disabled in mid-hold still counts as held
    // until open_claw_game releases it.
    if (!on) is_focus = false;
    DragTool::enable(on);
    if (!on) is_focus = held;
}

UltrasoundProbePtr new_ultrasound_probe(ProbeCallbacks cb) {
    auto p = lib_object::new_object<UltrasoundProbe>();
    p->began_callback = std::move(cb.began_callback);
    p->moved_callback = std::move(cb.moved_callback);
    p->ended_callback = std::move(cb.ended_callback);
    p->create();
    return p;
}

// --- The scene ---------------------------------------------------------------------------------------

StomachScene::StomachScene()
    : TreatmentScene({"scene_stomach",
                      kDir,
                      "STOMACH",
                      {{"button_ultrasound", "ultrasound", "ultrasound"}, {"button_food", "food", "side_menu"}},
                      true}) {
    std::vector<std::string> types;
    for (int n = 1; n <= 7; ++n) types.push_back("p_crush_" + std::to_string(n));
    // Lists the seven particle types p_crush_1 to p_crush_7 under one emitter name.
    scene_emitters = {{kCrushEmitter, types}};
}

void StomachScene::set_mouth(const std::string& m) {
    if (auto pet = patient()) pet->set_mouth(m);
}

void StomachScene::create_scene_particles() { mini_claw::make_crush_particles(); }

void StomachScene::create_step(int step) {
    if (step == 1)
        create_step_1();
    else if (step == 2)
        create_step_2();
}

// --- Step 1: the probe and the claw crane ----------------------------------------------------------

void StomachScene::create_step_1() {
    auto pet = patient();
    // The belly is taken 50 units below the patient's origin, in content coordinates; without a
    // patient the point falls back to 50 below the screen centre.
    belly_point = pet ? pet->view->local_to_content({0, 50}) : eng::Point{scr.cx, scr.cy + 50};

    // The probe's callbacks hold the scene weakly, so they neither keep it alive nor touch it
    // after it has gone. live() gives null once the scene is freed or its game is destroyed, and
    // the callback then does nothing.
    std::weak_ptr<TreatmentScene> ws = weak_from_this();
    auto live = [ws]() -> StomachScene* {
        auto s = ws.lock();
        return s && s->game && !s->game->destroyed() ? static_cast<StomachScene*>(s.get()) : nullptr;
    };
    ProbeCallbacks cb;
    cb.began_callback = [live](DragTool& d) {
        if (auto s = live()) s->tool_began(d);
    };
    cb.moved_callback = [live](DragTool&) {
        if (auto s = live()) s->hold.moved();
    };
    cb.ended_callback = [live](DragTool& d) {
        if (auto s = live()) s->probe_ended(static_cast<UltrasoundProbe&>(d));
    };
    auto p = new_ultrasound_probe(std::move(cb));

    // Starting from a fresh hold drops any progress or done flag left from an earlier run of this
    // step.
    hold = {};
    hold.tool = p;
    hold.spot = belly_point;
    hold.radius = kBellyRadius;
    hold.inclusive = true;
    hold.hold_ms = kHoldMs;
    hold.log_tag = "STOMACH";
    hold.bar = game->progress_bar();
    // The probe hums on its own channel while it is on the belly; the entry sounds once.
    hold.on_spot = [this] {
        auto p = probe();
        // The loop starts only when no channel is playing, so repeated calls while the probe rests
        // on the belly don't stack the sound.
        if (p && (!p->sound_channel || !eng::audio().is_playing(p->sound_channel))) {
            lib_object::SoundOptions so;
            so.loops = -1;
            p->play_sound("ultrasound", so);
        }
    };
    hold.on_entry = [] { sounds::play_sound("ultrasound_on"); };
    hold.completion = guard([this] { open_claw_game(); });

    treatments::EntryOptions o;
    o.on_arrival = [this] {
        if (auto bar = game->progress_bar()) bar->show(true);
    };
    enter_tool("ultrasound", p, o);
}

void StomachScene::probe_ended(UltrasoundProbe& p) {
    game->look_at(nullptr);
    p.cancel_sound();
    // Once the hold is complete the mini game has taken over, so the release must not restart the
    // hints or report an ended hold.
    if (hold.done) return;
    game->start_hints(true);
    hold.ended();
}

// Runs when the hold completes, usually with the finger still down. The probe's sound and touch
// focus are cleared before the mini game opens; the patient's mouth turns normal only when the
// game calls heal.
void StomachScene::open_claw_game() {
    game->look_at(nullptr);
    if (auto p = probe()) {
        p->cancel_sound();
        // The finger that held the probe lets go of it here; it never reaches the claw crane,
        // whose taps count only from a fresh touch.
        if (p->is_focus) eng::stage().set_focus(nullptr, p->touch_id);
        p->is_focus = false;
        p->view->isFocus = false;
    }
    treatments::shake_tail(patient().get());

    MiniGameOptions o;
    o.call_on_next_step = false;
    o.show_bar = false;
    o.opening_tool = "ultrasound";
    o.heal = [this] {
        log("healed");
        set_mouth("normal");
    };
    open_minigame("stomach_game", mini_claw::new_claw_game(), o);
}

// --- Step 2: the foods -------------------------------------------------------------------------------

void StomachScene::create_step_2() {
    // The probe may still be on the scene when the feeding step starts, so it is removed first.
    if (game->items.has("ultrasound")) {
        game->destroy_item("ultrasound");
    }
    auto pet = patient();
    const lib_object::Item* mo = pet ? pet->items.find("mouth") : nullptr;
    mouth_point = mo && mo->display() ? mo->display()->local_to_content({0, 0}) : eng::Point{scr.cx, scr.cy - 40};
    lib_object::GroupEntry* front = game->layers.find("front");
    // The same mouth is kept in two coordinate systems: mouth_point in content coordinates for the
    // distance test in feed, and eat_point in the front layer's own coordinates for the glide
    // tween.
    eat_point = front ? front->get()->content_to_local(mouth_point) : mouth_point;
    eat_point.y += kEatBelowMouth;
    items_eaten = 0;
    item_id = 0;
    eating = false;
    holding_food = false;

    treatments::TrayOptions o;
    o.rows = food_rows();
    o.prefix = "item_";
    o.try_drop = [this](const std::string& key, const eng::Obj& food) { return feed(key, food); };
    o.pullout = [this](eng::TouchEvent& e) { food_pulled(e); };
    o.on_shown = [this] {
        if (auto bar = game->progress_bar()) {
            bar->reset();
            bar->show(true);
        }
    };
    tray_host.open(std::move(o));
}

void StomachScene::food_pulled(eng::TouchEvent& e) {
    game->look_at(nullptr);
    auto icon = e.target.lock();
    auto t = tray();
    const lib_items::TrayItem* row = t && icon ? t->record(*icon) : nullptr;
    if (icon) log("item pulled out: " + icon->fields["idx"].as_text());
    // The pull counter tells whether the tray really made a food. If it hasn't changed there is no
    // new item, and the mouth and flags stay as they were.
    const int before = tray_host.pulled;
    tray_host.pullout(e);  // makes the food, gives it to the finger and turns the eyes to it
    if (tray_host.pulled == before) return;
    item_id = tray_host.pulled;
    const std::string key = "item_" + std::to_string(item_id);
    const lib_object::Item* it = game->items.find(key);
    if (eng::Obj food = it ? it->display() : nullptr) {
        food->xScale = food->yScale = 1;
        food->fields.set("idx", key);
        food->fields.set("likes", row ? row->extra["likes"] : eng::Value::list());
    }
    // During a glide, chewing or a head shake the mouth is left alone; the callback that ends it
    // opens the mouth if a food is still held.
    if (!eating) set_mouth("opened");
    holding_food = true;
}

// Returns true when the food is accepted, and from then on the glide and food_eaten own it. A
// false result covers a drop too far away, a busy patient and a disliked food.
bool StomachScene::feed(const std::string& key, const eng::Obj& food) {
    bool fed = false;
    auto pet = patient();
    const double d = mathlib::lengthOf(food->local_to_content({0, 0}), mouth_point);
    if (pet && !eating && d < kMouthRadius) {
        bool liked = false;
        const eng::Value& list = food->fields["likes"];
        for (size_t i = 0; i < list.size(); ++i) liked = liked || list.at(i).as_text() == pet->kind;
        if (liked) {
            fed = true;
            // Busy from the start of the glide: a second food dropped meanwhile goes back
            // untried, neither counted nor refused with a head shake over the chewing.
            eating = true;
            // A transition already running on the food would fight the glide over its position, so
            // it is cancelled before the slot is reused.
            eng::tween::cancel_slot(*food, lib_object::kTransition);
            food->tween_slots[lib_object::kTransition] =
                eng::tween::to(food, {{"x", eat_point.x}, {"y", eat_point.y}, {"xScale", 0.01}, {"yScale", 0.01}},
                               kGlideMs, 0, "", guard([this, key] { food_eaten(key); }));
        } else {
            sounds::play_sound("no_no");
            // A refusal also blocks feeding until the head shake ends, and only then are the hints
            // started again.
            eating = true;
            set_mouth("normal");
            pet->shake_head(std::nullopt, guard([this] {
                                eating = false;
                                if (holding_food) set_mouth("opened");
                                game->start_hints(true);
                            }));
        }
    }
    // An accepted food leaves the mouth open for the glide; food_eaten closes it.
    if (!fed) set_mouth("normal");
    holding_food = false;
    return fed;
}

void StomachScene::food_eaten(const std::string& key) {
    sounds::play_sound("njam_njam");
    game->destroy_item(key);
    game->look_at(nullptr);
    set_mouth("normal");
    eating = true;
    treatments::shake_tail(patient().get());
    ++items_eaten;
    // Half the needed foods gives 50. The cap matters because a food still in the hand after the
    // win can be eaten too, which takes the count past kFoodsToEat.
    if (auto bar = game->progress_bar()) bar->set(std::min(100.0, 100.0 * items_eaten / kFoodsToEat));
    if (auto pet = patient())
        pet->eat(true, guard([this] { chewing_ended(); }));
    else
        chewing_ended();
}

void StomachScene::chewing_ended() {
    log("eat complete");
    eating = false;
    if (game_won) return;  // a food that landed after the last one leaves the happy face alone
    set_mouth(holding_food ? "opened" : "normal");
    game->start_hints(true);
    finish_test();
}

// Called after each chew, it does nothing until enough foods are eaten, and game_won keeps the
// ending from running twice.
void StomachScene::finish_test() {
    if (game_won || items_eaten < kFoodsToEat) return;
    log("STEP 2 FINISHED");
    if (auto bar = game->progress_bar()) bar->show(false);
    sounds::play_sound("shelf");
    tray_host.close();
    cheer_patient();
    game_won = true;
    game->start_finish_particles();
}

void register_scene() {
    eng::scenes().register_scene("scene_stomach", [] { return std::make_shared<StomachScene>(); });
}

}  // namespace scene_stomach
