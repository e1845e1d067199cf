// The soak: a seeded random player (taps on what is shown and anywhere, drags, held fingers, the
// back key, suspend and resume, alerts answered or cancelled) over hours of virtual time. Every
// few minutes it checks the game is not stuck: from wherever it is, the back key (and an alert
// closed) leads to the reception or the title within a bounded time. Run it in the sanitizer
// build for crashes, leaks and undefined behaviour.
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
#include "patients/game_data.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double kCiMinutes = 120;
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

struct Player {
    std::mt19937 rng;
    explicit Player(uint32_t seed) : rng(seed) {}
    int errors = 0;
    std::string last_error;
    long actions = 0, checks = 0, scene_visits = 0;
    std::map<std::string, int> scenes_seen;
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
        rt.guarded([&] { rt.events.key("q", eng::KeyPhase::Down); });
        rt.guarded([&] { rt.events.key("q", eng::KeyPhase::Up); });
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
        int r = pick(100);
        auto gd = game_data::game_data();
        if (r < 30 && eng::scenes().current_name() == "scene_reception" && gd && gd->patient &&
            gd->patient->disease_id) {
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
            if (at_home(s) && eng::open_alert_value().is_nil()) return true;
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

TEST_F(Soak, ARandomPlayerForHoursNeverCrashesAndCanAlwaysGoHome) {
    double minutes = kCiMinutes;
    if (const char* m = std::getenv("MIVORIA_SOAK_MINUTES")) minutes = std::atof(m);
    const double total_ms = minutes * 60 * 1000;
    for (uint32_t seed : seeds_from_env()) {
        fs::remove_all(docs);
        eng::RuntimeConfig cfg;
        cfg.docs_dir = docs.string();
        cfg.seed = seed;
        cfg.platform.platform = "Linux";
        cfg.platform.environment = "simulator";
        eng::Runtime::reset(cfg);
        app::start_game(app::Options{});
        eng::rt().advance(1500);
        ASSERT_EQ(eng::scenes().current_name(), "menu");
        Player p(seed);
        auto& hook = eng::rt().events.on_error;
        auto previous = hook;
        hook = [&p, previous](const std::string& message, const std::string& trace) {
            ++p.errors;
            p.last_error = message;
            if (previous) previous(message, trace);
        };
        double next_check = kCheckEveryMs;
        while (eng::rt().now_ms() < total_ms) {
            p.act();
            ASSERT_EQ(p.errors, 0) << "seed " << seed << " at " << eng::rt().now_ms() << " ms: " << p.last_error
                                   << "\n after: " << p.trail;
            if (eng::rt().now_ms() >= next_check) {
                next_check += kCheckEveryMs;
                std::string how;
                ASSERT_TRUE(p.unstuck(how)) << "seed " << seed << " stuck at " << eng::rt().now_ms() << " ms: " << how
                                            << "\n after: " << p.trail;
                p.drain();
            }
        }
        std::string scenes;
        for (auto& [s, n] : p.scenes_seen) scenes += s + "=" + std::to_string(n) + " ";
        std::printf("soak seed %u: %.0f virtual min, %ld actions, %ld home checks, scenes: %s\n", seed,
                    eng::rt().now_ms() / 60000, p.actions, p.checks, scenes.c_str());
        eng::Runtime::reset();
    }
}

}  // namespace
