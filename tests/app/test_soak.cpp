// The soak: a seeded player over hours of virtual time who mostly plays right (picks the pet's
// ailment, drags each tool onto its target and holds it there, plays the mini-games, presses Next
// and taps the high five) and mixes in mistakes: taps on what is shown and anywhere, random drags,
// held fingers, second fingers, the back key, suspend and resume, alerts answered or cancelled.
// Every few minutes it checks the game is not stuck: from wherever it is, the back key (and an
// alert closed) leads to the reception or the title within a bounded time, where a tap still
// works; the display tree and the timers stay within bounds; the session file stays readable. At
// the end it checks what the play reached: mini-games, cures, the next patients. Run it in the
// sanitizer build for crashes, leaks and undefined behaviour.
//   MIVORIA_SOAK_MINUTES  virtual minutes per seed (CI default below)
//   MIVORIA_SOAK_SEEDS    seeds, "7" or "1-40" or "3,9,12"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/game.hpp"
#include "app/options.hpp"
#include "engine/audio.hpp"
#include "engine/display.hpp"
#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "patients/game_data.hpp"
#include "patients/lib_pets.hpp"
#include "treatments/mini_claw.hpp"
#include "treatments/mini_germs.hpp"
#include "treatments/mini_hunt.hpp"
#include "treatments/scene_ears.hpp"
#include "treatments/scene_fall.hpp"
#include "treatments/scene_fever.hpp"
#include "treatments/scene_stomach.hpp"
#include "treatments/scene_template.hpp"
#include "treatments/scene_throat.hpp"
#include "tools/fuzz/replies.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double kCiMinutes = 120;
constexpr double kCiAdsMinutes = 20;  // the soak with ads in CI; two hours and more locally
constexpr int kRightPercent = 75;     // of the moves inside a treatment
constexpr double kCheckEveryMs = 5 * 60 * 1000.0;
constexpr int kBackTries = 6;          // back presses allowed to reach home
constexpr double kAfterBackMs = 2500;  // a scene change's fade and the new scene's entry

std::vector<uint32_t> seeds_from_env() {
    const char* e = std::getenv("MIVORIA_SOAK_SEEDS");
    std::string s = e ? e : "20240611";
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(',', i);
        std::string part = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (auto d = part.find('-'); d != std::string::npos) {
            for (uint32_t k = std::stoul(part.substr(0, d)); k <= std::stoul(part.substr(d + 1)); ++k) out.push_back(k);
        } else if (!part.empty()) {
            out.push_back(std::stoul(part));
        }
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return out;
}

bool at_home(const std::string& s) { return s == "menu" || s == "scene_reception"; }

struct Target {
    double x, y;
    std::string name;
};

// Named, shown objects with a box: the buttons and props a child would aim at.
void collect(const eng::DisplayObject& o, std::vector<Target>& out) {
    if (!o.isVisible || o.alpha <= 0) return;
    if (!o.name.empty()) {
        eng::Bounds b = o.content_bounds();
        if (!b.empty && b.xMax - b.xMin > 2 && b.yMax - b.yMin > 2)
            out.push_back({(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, o.name});
    }
    if (o.is_group())
        for (const auto& c : static_cast<const eng::Group&>(o).children()) collect(*c, out);
}

size_t tree_size(const eng::DisplayObject& o) {
    size_t n = 1;
    if (o.is_group())
        for (const auto& c : static_cast<const eng::Group&>(o).children()) n += tree_size(*c);
    return n;
}

eng::Point centre(const eng::DisplayObject& o) {
    eng::Bounds b = o.content_bounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

struct Player {
    std::mt19937 rng;
    explicit Player(uint32_t seed) : rng(seed) {}
    int errors = 0;
    std::string last_error;
    long actions = 0, checks = 0, scene_visits = 0;
    std::map<std::string, int> scenes_seen;
    std::map<std::string, int> reached;  // what the right play got to: mini-games, cures, Next
    // Held, so that a later patient's record cannot take the same address (the release build's
    // allocator hands a freed block straight back, which counted two patients as one).
    std::shared_ptr<const void> last_patient;
    int patients = 0;   // patients that came to the reception
    std::string trail;  // the last actions, for a failure message

    double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    void note(const std::string& s) {
        trail += s + "; ";
        if (trail.size() > 1500) trail.erase(0, trail.size() - 1500);
    }
    void wait(double ms) { eng::rt().advance(ms); }
    void touch(eng::TouchPhase phase, double x, double y) { eng::stage().touch(phase, x, y); }
    void key_back() {
        auto& rt = eng::rt();
        // "q" in the simulator, the back key of an Android device run
        const char* name = eng::is_simulator() ? "q" : "back";
        rt.guarded([&] { rt.events.key(name, eng::KeyPhase::Down); });
        rt.guarded([&] { rt.events.key(name, eng::KeyPhase::Up); });
    }
    Target somewhere() {
        std::vector<Target> ts;
        collect(eng::stage(), ts);
        if (!ts.empty() && pick(4) != 0) return ts[pick(int(ts.size()))];
        return {uni(-20, 340), uni(-40, 520), "anywhere"};
    }
    void drain() {
        eng::console().take();
        eng::audio().take_log();
        eng::take_opened_urls();
    }

    void tap(eng::Point p, int id = 1) {
        eng::stage().touch(eng::TouchPhase::Began, p.x, p.y, id);
        wait(uni(30, 120));
        eng::stage().touch(eng::TouchPhase::Ended, p.x, p.y, id);
    }
    // The finger on the tool, moved in frames until the working point stands on target, held
    // there, then lifted (or cancelled, now and then).
    void drag_tool(treatments::DragTool& tool, eng::Point target, double hold_ms) {
        if (!tool.view || tool.destroyed()) return;
        eng::Point finger = tool.view->local_to_content({0, 0});
        eng::stage().touch(eng::TouchPhase::Began, finger.x, finger.y);
        const int steps = 8 + pick(12);
        for (int i = 0; i < steps + 6 && !tool.destroyed(); ++i) {
            wait(eng::Runtime::kFrameMs);
            const eng::Point p = tool.point();
            const double f = i < steps ? 1.0 / (steps - i) : 1.0;
            finger = {finger.x + (target.x - p.x) * f, finger.y + (target.y - p.y) * f};
            eng::stage().touch(eng::TouchPhase::Moved, finger.x, finger.y);
        }
        for (double t = 0; t < hold_ms && !tool.destroyed(); t += 100) {
            wait(100);
            if (pick(4) == 0) eng::stage().touch(eng::TouchPhase::Moved, finger.x, finger.y);
        }
        eng::stage().touch(pick(20) == 0 ? eng::TouchPhase::Cancelled : eng::TouchPhase::Ended, finger.x, finger.y);
        wait(uni(50, 400));
    }
    // A row of a tray pulled out sideways and carried to a content point, then let go.
    void pull_to(lib_items::SideMenu& tray, int row, eng::Point to) {
        eng::Obj icon = tray.icon(row);
        if (!icon || !tray.enabled) return;
        tray.menu->scroll_to(-(icon->y - 30));
        eng::Point p = icon->local_to_content({0, 0});
        eng::stage().touch(eng::TouchPhase::Began, p.x, p.y, 3);
        eng::stage().touch(eng::TouchPhase::Moved, p.x - 15, p.y, 3);
        for (int i = 1; i <= 10; ++i) {
            wait(eng::Runtime::kFrameMs);
            eng::stage().touch(eng::TouchPhase::Moved, p.x - 15 + (to.x - p.x + 15) * i / 10,
                               p.y + (to.y - p.y) * i / 10, 3);
        }
        eng::stage().touch(eng::TouchPhase::Ended, to.x, to.y, 3);
        wait(uni(300, 800));
    }
    template <class T>
    static std::shared_ptr<T> tool(const treatments::TreatmentScene& s, const std::string& key) {
        auto t = s.item_as<T>(key);
        return t && t->enabled && !t->leaving ? t : nullptr;
    }

    // The mini-games, played as a child would: germs tapped, the torch steered onto a germ, the
    // claw dropped when it points at a candy.
    bool play_minigame(treatments::TreatmentScene& s) {
        if (auto g = s.item_as<mini_germs::ThroatGermsGame>("germs_game")) {
            for (const auto& [key, item] : g->items)
                if (key.rfind("throat_germ_", 0) == 0 && item.display() && item.display()->isVisible) {
                    note("tap germ");
                    tap(item.display()->local_to_content({0, 0}), 2);
                    wait(uni(50, 300));
                    return true;
                }
            wait(uni(100, 400));
            return true;
        }
        if (auto h = s.item_as<mini_hunt::GermHunt>("germs_game")) {
            for (int n = 1; n <= h->cnt; ++n) {
                const lib_object::Item* it = h->items.find("ear_germ_" + std::to_string(n));
                if (!it || !it->display()) continue;
                const eng::Point g = it->display()->local_to_content({0, 0});  // before the steering
                note("hunt germ");
                // Steered there by a held finger, then the germ tapped under the light.
                eng::stage().touch(eng::TouchPhase::Began, g.x, g.y, 2);
                wait(uni(2500, 4500));
                eng::stage().touch(eng::TouchPhase::Ended, g.x, g.y, 2);
                if (auto still = s.item_as<mini_hunt::GermHunt>("germs_game"))
                    if (const lib_object::Item* g2 = still->items.find("ear_germ_" + std::to_string(n));
                        g2 && g2->display())
                        tap(g2->display()->local_to_content({0, 0}), 2);
                wait(uni(300, 800));
                return true;
            }
            wait(500);
            return true;
        }
        if (auto c = s.item_as<mini_claw::ClawGame>("stomach_game")) {
            note("claw");
            for (int i = 0; i < 600; ++i) {
                if (c->destroyed()) return true;
                if (c->enabled && !c->claw()->moving()) {
                    const double r = c->claw()->view->rotation;
                    for (const auto& t : *c->targets)
                        if (std::abs(r - std::atan2(-t.x, t.y + 170) * 180 / M_PI) < 1.0) {
                            tap(c->view->local_to_content({0, 320}), 2);
                            wait(uni(2000, 3000));
                            return true;
                        }
                }
                wait(eng::Runtime::kFrameMs);
            }
            return true;
        }
        return false;
    }

    // One right move in the treatment on screen; false when it knows none just now.
    bool play_right(treatments::TreatmentScene& s) {
        auto pet = s.patient();
        if (pet && pet->offering_hi5()) {
            if (const lib_object::Item* paw = pet->items.find("paw_hi5"); paw && paw->display()) {
                note("high five");
                tap(paw->display()->local_to_content({0, 0}));
                ++reached["cure " + s.info.name];
                wait(uni(1500, 2500));
                return true;
            }
        }
        if (!s.game) return false;
        for (const char* key : {"germs_game", "stomach_game"})
            if (s.game->items.has(key)) {
                ++reached[std::string("mini-game ") + s.info.name];
                return play_minigame(s);
            }
        if (eng::Obj next = s.game->button("button_next"); next && next->isVisible) {
            note("next");
            tap(centre(*next));
            ++reached["next"];
            wait(uni(800, 1500));
            return true;
        }
        if (auto* f = dynamic_cast<scene_fever::FeverScene*>(&s)) {
            if (auto t = tool<treatments::DragTool>(s, "thermometer")) return drag_tool(*t, f->mouth_point, 0), true;
            if (auto t = tool<treatments::DragTool>(s, "icepack")) return drag_tool(*t, f->forehead_point, 2500), true;
            if (auto t = tool<treatments::DragTool>(s, "eyedrops")) {
                const auto& e = f->eye_targets[size_t(pick(int(f->eye_targets.size())))];
                return drag_tool(*t, {e.x, e.y}, 2300), true;
            }
            if (auto shelf = s.item_as<lib_object::Object>("syrup_shelf")) {
                if (const lib_object::Item* b = shelf->items.find("syrup_" + std::to_string(1 + pick(4))))
                    if (b->display()) tap(b->display()->local_to_content({0, 0}));
                wait(uni(500, 1000));
                return true;
            }
            if (auto t = tool<treatments::DragTool>(s, "spoon"))
                return drag_tool(*t, {f->spoon_point.x, f->spoon_point.y + 10}, 1300), true;
        } else if (auto* f = dynamic_cast<scene_fall::FallScene*>(&s)) {
            if (f->targets.empty()) return false;
            const auto& tg = f->targets[size_t(pick(int(f->targets.size())))];
            if (auto t = tool<treatments::DragTool>(s, "tweezers")) {
                drag_tool(*t, {tg.x, tg.y}, 0);
                if (auto plate = s.item_as<scene_fall::Plate>("plate"); plate && !t->destroyed())
                    drag_tool(*t, plate->point(), 0);
                return true;
            }
            if (auto t = tool<treatments::DragTool>(s, "spray")) return drag_tool(*t, {tg.x + 15, tg.y}, 2100), true;
            if (auto t = tool<treatments::DragTool>(s, "balm")) return drag_tool(*t, {tg.x, tg.y}, 200), true;
            if (auto t = tool<treatments::DragTool>(s, "cotton")) {
                for (int i = 0; i < 16 && !t->destroyed(); ++i) drag_tool(*t, {tg.x + (i % 2 ? 5 : -5), tg.y}, 0);
                return true;
            }
        } else if (auto* e = dynamic_cast<scene_ears::EarsScene*>(&s)) {
            if (auto t = tool<treatments::DragTool>(s, "light")) {
                for (const auto& tg : e->targets)
                    if (!tg.healed) return drag_tool(*t, {tg.x, tg.y}, 1800), true;
            }
            if (auto tray = s.item_as<lib_items::SideMenu>("side_menu")) {
                for (const auto& tg : e->targets)
                    if (tg.healed && !tg.cottoned)
                        if (auto ear = e->ear(tg.name)) {
                            pull_to(*tray, 1 + pick(scene_ears::kCottonCount), ear->view->local_to_content({0, 0}));
                            return true;
                        }
            }
        } else if (auto* t = dynamic_cast<scene_throat::ThroatScene*>(&s)) {
            if (auto m = tool<treatments::DragTool>(s, "magnifier")) return drag_tool(*m, t->spot_point, 2300), true;
            if (auto sp = tool<treatments::DragTool>(s, "spray")) return drag_tool(*sp, t->spray_point, 4300), true;
        } else if (auto* st = dynamic_cast<scene_stomach::StomachScene*>(&s)) {
            if (auto p = tool<treatments::DragTool>(s, "ultrasound")) return drag_tool(*p, st->belly_point, 4300), true;
            if (auto tray = st->tray(); tray && pet) {
                std::vector<int> liked;
                for (size_t k = 0; k < scene_stomach::foods_def().size(); ++k)
                    if (scene_stomach::likes(scene_stomach::foods_def()[k], pet->kind)) liked.push_back(int(k) + 1);
                if (!liked.empty()) {
                    pull_to(*tray, liked[size_t(pick(int(liked.size())))], st->mouth_point);
                    wait(uni(1500, 2000));  // the chewing
                    return true;
                }
            }
        }
        return false;
    }

    void act() {
        ++actions;
        if (!eng::open_alert_value().is_nil()) {
            int b = int(eng::open_alert_value()["buttons"].size());
            if (b > 0 && pick(3) != 0) {
                int n = 1 + pick(b);
                note("answer " + std::to_string(n));
                eng::answer_alert(n);
            } else {
                note("cancel");
                eng::cancel_alert();
            }
            wait(uni(50, 800));
            return;
        }
        const std::string current = eng::scenes().current_name();
        auto scene = eng::scenes().get_as<treatments::TreatmentScene>(current);
        if (scene && scene->is_loaded && pick(100) < kRightPercent && play_right(*scene)) {
            scenes_seen[current]++;
            count_patient();
            return;
        }
        int r = pick(100);
        auto gd = game_data::game_data();
        if (r < 60 && current == "scene_reception" && gd && gd->patient && gd->patient->disease_id) {
            // Into the treatment more often than chance would: the patient's own ailment button.
            static const char* kButtons[] = {
                "", "button_fever", "button_fall", "button_ears", "button_throat", "button_stomach"};
            int d = *gd->patient->disease_id;
            if (eng::Obj o = d >= 1 && d <= 5 ? eng::stage().find(kButtons[d]) : nullptr) {
                eng::Bounds b = o->content_bounds();
                note(std::string("right ") + kButtons[d]);
                touch(eng::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
                wait(50);
                touch(eng::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
                wait(uni(1600, 2500));
                return;
            }
        }
        if (r < 45) {  // a tap
            Target t = somewhere();
            note("tap " + t.name);
            touch(eng::TouchPhase::Began, t.x, t.y);
            wait(uni(16, 200));
            touch(eng::TouchPhase::Ended, t.x, t.y);
            wait(uni(16, 1500));
        } else if (r < 70) {  // a drag, sometimes held at its end
            Target a = somewhere(), b = somewhere();
            note("drag " + a.name + ">" + b.name);
            double ms = uni(100, 2500);
            touch(eng::TouchPhase::Began, a.x, a.y);
            for (double t = 0; t < ms; t += eng::Runtime::kFrameMs) {
                wait(eng::Runtime::kFrameMs);
                double f = std::min(1.0, t / ms);
                touch(eng::TouchPhase::Moved, a.x + (b.x - a.x) * f + uni(-3, 3), a.y + (b.y - a.y) * f + uni(-3, 3));
            }
            if (pick(3) == 0) wait(uni(200, 5000));
            touch(pick(10) == 0 ? eng::TouchPhase::Cancelled : eng::TouchPhase::Ended, b.x, b.y);
            wait(uni(16, 1000));
        } else if (r < 78) {
            note("back");
            key_back();
            wait(uni(16, 2000));
        } else if (r < 82) {
            note("suspend");
            eng::rt().guarded([] { eng::rt().events.system("applicationSuspend"); });
            wait(uni(0, 3000));
            if (pick(4) == 0) eng::rt().move_wall_clock(long(uni(1, 90000)));
            eng::rt().guarded([] { eng::rt().events.system("applicationResume"); });
            wait(uni(16, 500));
        } else if (r < 85) {  // two fingers at once
            Target a = somewhere(), b = somewhere();
            note("two fingers");
            eng::stage().touch(eng::TouchPhase::Began, a.x, a.y, 1);
            eng::stage().touch(eng::TouchPhase::Began, b.x, b.y, 2);
            wait(uni(16, 600));
            eng::stage().touch(eng::TouchPhase::Ended, b.x, b.y, 2);
            eng::stage().touch(eng::TouchPhase::Ended, a.x, a.y, 1);
            wait(uni(16, 500));
        } else {
            double ms = uni(100, 8000);
            note("wait");
            wait(ms);
        }
        std::string s = eng::scenes().current_name();
        scenes_seen[s]++;
        count_patient();
    }
    void count_patient() {
        auto gd = game_data::game_data();
        if (gd && gd->patient && gd->patient != last_patient) {
            last_patient = gd->patient;
            ++patients;
        }
    }

    // At home, a tap still does what it should: the title's Start leads to the reception, the
    // reception's buttons take touches (a wrong one makes the pet shake its head, the right one
    // opens the treatment). The back key brings it home again.
    bool input_works(std::string& how) {
        wait(1500);  // a pet on its way up from the bush
        close_overlays();
        const std::string s = eng::scenes().current_name();
        if (s == "menu") {
            eng::Obj start = eng::stage().find("button_start");
            if (!start) return how += "no Start", false;
            tap(centre(*start));
            wait(kAfterBackMs);
            if (eng::scenes().current_name() != "scene_reception") return how += "Start did nothing", false;
            return true;
        }
        auto gd = game_data::game_data();
        static const char* kButtons[] = {
            "", "button_fever", "button_fall", "button_ears", "button_throat", "button_stomach"};
        const int d = gd && gd->patient && gd->patient->disease_id ? *gd->patient->disease_id : 0;
        eng::Obj b = d >= 1 && d <= 5 ? eng::stage().find(kButtons[d]) : nullptr;
        if (!b) return true;  // the pet not yet risen: nothing to press
        tap(centre(*b));
        wait(kAfterBackMs);
        const std::string now = eng::scenes().current_name();
        if (now == "scene_reception") return how += "the right ailment did nothing", false;
        key_back();
        wait(kAfterBackMs);
        if (!at_home(eng::scenes().current_name())) return how += "no way back from " + now, false;
        return true;
    }

    // A full-screen overlay that came up (a house ad at a new patient, the cross-promotion panel,
    // the parental gate) closed with the back key, as a child would.
    void close_overlays() {
        for (int i = 0; i < kBackTries && frame::globals().KEY_EVENT_BLOCKED; ++i) {
            key_back();
            wait(1200);  // a house ad takes the back key from a second after it shows
        }
    }

    // From the current state: alerts closed and the back key until the reception or the title.
    bool unstuck(std::string& how) {
        ++checks;
        how.clear();
        for (int i = 0; i < kBackTries; ++i) {
            if (!eng::open_alert_value().is_nil()) {
                eng::cancel_alert();
                how += "cancel ";
            }
            std::string s = eng::scenes().current_name();
            if (at_home(s) && eng::open_alert_value().is_nil() && !frame::globals().KEY_EVENT_BLOCKED)
                return input_works(how);
            how += s + " back ";
            key_back();
            wait(kAfterBackMs);
        }
        std::string s = eng::scenes().current_name();
        how += "-> " + s;
        return at_home(s) && eng::open_alert_value().is_nil();
    }
};

struct Soak : ::testing::Test {
    fs::path docs = fs::temp_directory_path() / ("mivoria-soak-" + std::to_string(::getpid()));
    void TearDown() override {
        eng::Runtime::reset();
        fs::remove_all(docs);
    }
};

// One seed's soak: the game started with `options` on the runtime already reset, the player for
// total_ms of virtual time with the home checks; `at_check` adds a test's own checks at each of
// them (before the logs are drained), `after_act` looks at the game after every action.
Player soak_seed(uint32_t seed, double total_ms, const app::Options& options = {},
                 const std::function<void()>& at_check = nullptr, const std::function<void()>& after_act = nullptr) {
    app::start_game(options);
    eng::rt().advance(1500);
    EXPECT_EQ(eng::scenes().current_name(), "menu");
    Player p(seed);
    auto& hook = eng::rt().events.on_error;
    auto previous = hook;
    hook = [&p, previous](const std::string& message, const std::string& trace) {
        ++p.errors;
        p.last_error = message;
        if (previous) previous(message, trace);
    };
    double next_check = kCheckEveryMs;
    size_t first_tree = 0, first_timers = 0;
    while (eng::rt().now_ms() < total_ms) {
        p.act();
        if (after_act) after_act();
        if (p.errors) {
            ADD_FAILURE() << "seed " << seed << " at " << eng::rt().now_ms() << " ms: " << p.last_error
                          << "\n after: " << p.trail;
            break;
        }
        if (eng::rt().now_ms() >= next_check) {
            next_check += kCheckEveryMs;
            std::string how;
            if (!p.unstuck(how)) {
                ADD_FAILURE() << "seed " << seed << " stuck at " << eng::rt().now_ms() << " ms: " << how
                              << "\n after: " << p.trail;
                break;
            }
            if (at_check) at_check();
            p.drain();
            // Nothing piles up from visit to visit: the display tree and the timers at home
            // stay near what the first check saw.
            const size_t tree = tree_size(eng::stage()), timers = eng::rt().timers.count();
            if (!first_tree) first_tree = tree, first_timers = timers;
            EXPECT_LT(tree, first_tree * 3 / 2 + 200) << "seed " << seed << " at " << eng::rt().now_ms();
            EXPECT_LT(timers, first_timers * 3 / 2 + 50) << "seed " << seed << " at " << eng::rt().now_ms();
            // The session file, when written, is a record that reads back.
            if (utils::fileExists("session.dat")) {
                const eng::Value session = utils::loadTable("session.dat");
                EXPECT_TRUE(session.is_record()) << "seed " << seed << ": session.dat no longer reads";
            }
        }
    }
    return p;
}

void print_report(uint32_t seed, const Player& p) {
    std::string scenes;
    for (auto& [s, n] : p.scenes_seen) scenes += s + "=" + std::to_string(n) + " ";
    std::string got;
    for (auto& [what, n] : p.reached) got += what + "=" + std::to_string(n) + " ";
    std::printf(
        "soak seed %u: %.0f virtual min, %ld actions, %ld home checks, %d patients, scenes: %s\n"
        "  reached: %s\n",
        seed, eng::rt().now_ms() / 60000, p.actions, p.checks, p.patients, scenes.c_str(), got.c_str());
}

eng::RuntimeConfig soak_config(const fs::path& docs, uint32_t seed) {
    fs::remove_all(docs);
    eng::RuntimeConfig cfg;
    cfg.docs_dir = docs.string();
    cfg.seed = seed;
    cfg.platform.platform = "Linux";
    cfg.platform.environment = "simulator";
    return cfg;
}

double minutes_from_env(double fallback) {
    if (const char* m = std::getenv("MIVORIA_SOAK_MINUTES")) return std::atof(m);
    return fallback;
}

TEST_F(Soak, APlayerForHoursCuresPatientsNeverCrashesAndCanAlwaysGoHome) {
    const double total_ms = minutes_from_env(kCiMinutes) * 60 * 1000;
    for (uint32_t seed : seeds_from_env()) {
        eng::Runtime::reset(soak_config(docs, seed));
        const Player p = soak_seed(seed, total_ms);
        if (HasFailure()) return;
        // The right play got everywhere: into every kind of mini-game, through steps, to cures and
        // on to new patients.
        for (const char* name : {"scene_throat", "scene_ears", "scene_stomach"})
            EXPECT_GT(p.reached.count(std::string("mini-game ") + name), 0u)
                << "seed " << seed << " never played " << name;
        EXPECT_GT(p.reached.count("next"), 0u) << "seed " << seed;
        for (const char* name : {"scene_fever", "scene_fall", "scene_ears", "scene_throat", "scene_stomach"})
            EXPECT_GT(p.reached.count(std::string("cure ") + name), 0u)
                << "seed " << seed << " never cured in " << name;
        EXPECT_GT(p.patients, 5) << "seed " << seed;
        print_report(seed, p);
        eng::Runtime::reset();
    }
}

// The same player on "play" as an Android device run, with the ad library, the privacy banner,
// the remote configuration, the notifications and the cross-promotion on, against the maker's
// servers in-process (the stand-in's fixtures on loopback, tools/fuzz/replies.hpp), a share of
// whose replies a seeded hostile server mangles (MIVORIA_SOAK_HOSTILE, 0.2 by default; 0 for
// none). Besides the game's own checks: every address the game opens is a https page, nothing
// is written outside the game's own files, and the settings, the configuration and the privacy
// notice were asked for; the report counts the actions that ended with a house ad or the panel
// open.
TEST_F(Soak, WithAdsAndServicesAgainstAServerThePlayerCanAlwaysGoHome) {
    const double total_ms = minutes_from_env(kCiAdsMinutes) * 60 * 1000;
    double rate = 0.2;
    if (const char* h = std::getenv("MIVORIA_SOAK_HOSTILE")) rate = std::atof(h);
    for (uint32_t seed : seeds_from_env()) {
        eng::RuntimeConfig cfg = soak_config(docs, seed);
        cfg.platform.platform = "Android";
        cfg.platform.environment = "device";
        cfg.platform.android_api = 30;
        eng::Runtime::reset(cfg);
        auto hostile = std::make_shared<fuzzkit::Hostile>(seed, rate);
        auto server = std::make_unique<fuzzkit::Standin>(
            MIVORIA_SOURCE_DIR,
            [hostile](fuzzkit::Endpoint e, const std::string& url, fuzzkit::Reply& r) { (*hostile)(e, url, r); });
        fuzzkit::Standin* standin = server.get();
        eng::set_transport(std::move(server));
        app::Options o;
        o.target = "play";
        o.server_scheme = "http://";
        o.server_host = fuzzkit::kStandinHost;
        int house_ads = 0, panels = 0;
        const Player p = soak_seed(
            seed, total_ms, o,
            [&] {
                for (const auto& u : eng::take_opened_urls())
                    EXPECT_EQ(u.rfind("https://", 0), 0u) << "seed " << seed << " opened " << u;
                for (const auto& e : fs::recursive_directory_iterator(docs)) {
                    const std::string rel = fs::relative(e.path(), docs).string();
                    EXPECT_TRUE(fuzzkit::allowed_file(rel)) << "seed " << seed << " wrote " << rel;
                }
            },
            [&] {
                house_ads += int(eng::stage().find("kavuro_backdrop") != nullptr);
                panels += int(eng::stage().find("crosspromo_panel") != nullptr);
            });
        if (HasFailure()) return;
        EXPECT_GT(p.patients, 5) << "seed " << seed;
        std::map<fuzzkit::Endpoint, int> asked;
        for (const auto& [e, url] : standin->log) ++asked[e];
        for (fuzzkit::Endpoint e : {fuzzkit::Endpoint::Settings, fuzzkit::Endpoint::Config, fuzzkit::Endpoint::Privacy})
            EXPECT_GT(asked[e], 0) << "seed " << seed << " never asked for " << fuzzkit::endpoint_name(e);
        std::string ways;
        for (const auto& [way, n] : hostile->used) ways += way + "=" + std::to_string(n) + " ";
        print_report(seed, p);
        std::printf("  ads: %zu requests, actions ending with a house ad %d, with the panel %d; mangled %s\n",
                    standin->log.size(), house_ads, panels, ways.c_str());
        eng::Runtime::reset();
    }
}

}  // namespace
