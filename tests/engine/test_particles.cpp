// Particle effects as the scenes use them: bursts and timed emission, how long a particle lives and
// fades, how it moves, emitters that follow tools and are deleted by name, parameters changed while
// an effect runs. All on the virtual clock with the cosmetic random source seeded.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/particles.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Particles : ::testing::Test {
    fs::path dir;
    std::string dot;  // a 10 x 10 image file

    void SetUp() override {
        dir = fs::temp_directory_path() / ("mivoria_particles_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        RuntimeConfig cfg;
        cfg.res_dir = dir.string();
        cfg.seed = 7;
        Runtime::reset(cfg);
        rt().cosmetic.seed(7);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 10, 10, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        IMG_SavePNG(s, (dir / "dot.png").c_str());
        SDL_FreeSurface(s);
        dot = "dot.png";
    }
    void TearDown() override {
        Runtime::reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    ParticleParams still(double life = 5000) {
        ParticleParams p;
        p.images = {{dot, 0, 0}};
        p.life = life;
        return p;
    }
    // One emitter "e" with one type "p" attached at rate for duration.
    EmitterPtr effect(const ParticleParams& p, double rate, double duration, bool looping = false) {
        particles::create_particle_type("p", p);
        auto e = particles::create_emitter("e", 100, 200, 0, false, looping);
        particles::attach_particle_type("e", "p", rate, duration);
        return e;
    }
};

TEST_F(Particles, TheTypesImageGivesItsSizeUnlessOneIsAsked) {
    ParticleParams p = still();
    p.images = {{dot, 0, 0}, {dot, 42, 21}, {"missing.png", 5, 5}};
    auto t = particles::create_particle_type("p", p);
    ASSERT_EQ(t->images().size(), 2u);  // the missing file is left out
    EXPECT_EQ(t->images()[0].w, 10);
    EXPECT_EQ(t->images()[1].w, 42);
    EXPECT_EQ(t->images()[1].h, 21);
}

// How many particles an emission sends, and when the emitter stops being active.
TEST_F(Particles, BurstSendsOneSecondsWorthAtOnceTimedEmissionSpreadsOverItsWindow) {
    struct Case {
        const char* what;
        double rate, duration;
        bool looping, burst;
        double at;  // ms after the start
        size_t count;
        bool active;
    };
    const Case cases[] = {
        {"burst, right at the start", 10, 1000, false, true, 0, 10, false},
        {"burst of a short window still sends its rate", 10, 100, false, true, 0, 10, false},
        {"burst of a looping emitter is one burst", 10, 1000, true, true, 3000, 10, false},
        {"timed: the first at once", 10, 1000, false, false, 0, 1, true},
        {"timed: one every 100 ms", 10, 1000, false, false, 550, 6, true},
        {"timed: all ten, then done", 10, 1000, false, false, 1500, 10, false},
        {"timed short window: one", 10, 100, false, false, 500, 1, false},
        {"timed: rate times duration", 200, 200, false, false, 1000, 40, false},
        {"looping: without pause", 10, 1000, true, false, 2550, 26, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto e = effect(still(), c.rate, c.duration, c.looping);
        e->start(c.burst);
        if (c.at > 0) rt().advance(c.at);
        EXPECT_EQ(e->particle_count(), c.count);
        EXPECT_EQ(particles::emitter_is_active("e"), c.active);
        TearDown();
    }
}

TEST_F(Particles, StopEndsEmissionButLeavesTheFlyingOnesClearTakesThem) {
    auto e = effect(still(), 10, 1000, true);
    particles::start_emitter("e");
    rt().advance(450);
    EXPECT_EQ(e->particle_count(), 5u);
    particles::stop_emitter("e");
    EXPECT_FALSE(particles::emitter_is_active("e"));
    rt().advance(500);
    EXPECT_EQ(e->particle_count(), 5u);
    particles::clear_particles("e");
    EXPECT_EQ(e->particle_count(), 0u);
    // Started again, it begins from the start of its window.
    particles::start_emitter("e");
    EXPECT_EQ(e->particle_count(), 1u);
    EXPECT_TRUE(e->is_active());
}

// A particle's alpha over its life: fade-in to 1, the fade-out delay, the fade-out, and death.
TEST_F(Particles, ParticlesFadeInFadeOutAfterTheirDelayAndDieAtZeroOrAtTheEndOfLife) {
    struct Case {
        const char* what;
        double alpha, fade_in, fade_out, delay, life;
        double at, expect_alpha;  // -1: dead by then
    };
    const Case cases[] = {
        {"no fading", 1, 0, 0, 0, 500, 250, 1},
        {"life over", 1, 0, 0, 0, 500, 517, -1},
        {"waits for its delay", 1, 0, -2, 100, 5000, 100, 1},
        {"fades at 2 a second after 100 ms", 1, 0, -2, 100, 5000, 350, 0.5},
        {"gone at zero", 1, 0, -2, 100, 5000, 617, -1},
        {"fades in at 0.8 a second", 0.2, 0.8, -1, 200, 5000, 500, 0.6},
        {"delay counts from full alpha", 0.2, 0.8, -1, 200, 5000, 1200, 1},
        {"then fades out", 0.2, 0.8, -1, 200, 5000, 1700, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ParticleParams p = still(c.life);
        p.alpha = c.alpha;
        p.fade_in_speed = c.fade_in;
        p.fade_out_speed = c.fade_out;
        p.fade_out_delay = c.delay;
        auto e = effect(p, 1, 1000);
        e->start(true);
        rt().advance(c.at);
        if (c.expect_alpha < 0) {
            EXPECT_EQ(e->particle_count(), 0u);
        } else {
            ASSERT_EQ(e->particle_count(), 1u);
            EXPECT_NEAR(e->particles()[0].alpha, c.expect_alpha, 1e-6);
        }
        TearDown();
    }
}

// Speed in units per second along the direction (0 up, clockwise), gravity by weight, speed
// change as a share of the start speed per second, rotation and growth per second.
TEST_F(Particles, MotionRotationAndGrowthArePerSecond) {
    ParticleParams p = still();
    p.speed = 100;
    p.rotation_change = 90;
    p.scale = 0.5;
    p.scale_in_speed = 1;
    p.max_scale = 1.2;
    auto e = effect(p, 1, 1000);
    e->direction = 90;  // right
    e->start(true);
    rt().advance(500);
    const auto& q = e->particles()[0];
    EXPECT_NEAR(q.x, 150, 1e-6);
    EXPECT_NEAR(q.y, 200, 1e-6);
    EXPECT_NEAR(q.rotation, 45, 1e-6);
    EXPECT_NEAR(q.scale, 1.0, 1e-6);
    rt().advance(500);
    EXPECT_NEAR(e->particles()[0].scale, 1.2, 1e-6);  // stops at the largest scale

    SetUp();
    ParticleParams f = still();
    f.weight = 0.5;
    f.speed = 100;
    f.speed_change = -0.5;
    f.turn_along_path = true;
    e = effect(f, 1, 1000);  // straight up, slowing, pulled down at 400 a second^2
    e->start(true);
    rt().advance(1000);
    const auto& g = e->particles()[0];
    EXPECT_NEAR(g.speed, 50, 1e-6);
    // Up 75 by its own speed, down about 200 by gravity (frame steps land within a few units).
    EXPECT_NEAR(g.y, 200 - 75 + 200, 6);
    EXPECT_NEAR(g.x, 100, 1e-6);
    EXPECT_NEAR(g.rotation, 180, 1e-6);  // falling: turned to point down
}

TEST_F(Particles, DirectionSpreadAndDiscStayWithinTheirLimits) {
    ParticleParams p = still();
    p.speed = 100;
    p.direction_spread = 60;
    p.shape = EmissionShape::Disc;
    p.emission_radius = 30;
    auto e = effect(p, 200, 1000);
    e->start(true);
    ASSERT_EQ(e->particle_count(), 200u);
    double min_dir = 1e9, max_dir = -1e9, max_r = 0;
    for (const auto& q : e->particles()) {
        double dir = std::atan2(q.dx, -q.dy) * 180 / M_PI;
        min_dir = std::min(min_dir, dir);
        max_dir = std::max(max_dir, dir);
        max_r = std::max(max_r, std::hypot(q.x - 100, q.y - 200));
    }
    EXPECT_GE(min_dir, -30);
    EXPECT_LE(max_dir, 30);
    EXPECT_LT(min_dir, -20);  // the whole cone is used
    EXPECT_GT(max_dir, 20);
    EXPECT_LE(max_r, 30);
    EXPECT_GT(max_r, 25);
}

TEST_F(Particles, OffScreenParticlesAreRemovedOnlyWhenTheTypeSaysSo) {
    for (bool kill : {true, false}) {
        SetUp();
        ParticleParams p = still();
        p.speed = 1000;
        p.kill_off_screen = kill;
        auto e = effect(p, 5, 1000);
        e->direction = 90;
        e->start(true);
        rt().advance(300);  // 300 units to the right of x 100: past the right edge at 320
        EXPECT_EQ(e->particle_count(), kill ? 0u : 5u);
        TearDown();
    }
}

TEST_F(Particles, AParameterChangedByNameActsOnNewParticlesAndOnTheRatesOfLiveOnes) {
    ParticleParams p = still();
    p.speed = 100;
    auto e = effect(p, 1, 1000);
    e->direction = 90;
    e->start(true);
    EXPECT_TRUE(particles::set_particle_property("p", "speed", 300));
    EXPECT_TRUE(particles::set_particle_property("p", "fade_out_speed", -1));
    EXPECT_TRUE(particles::set_particle_property("p", "shape", "disc"));
    EXPECT_TRUE(particles::set_particle_property("p", "emission_radius", 30));
    EXPECT_FALSE(particles::set_particle_property("p", "no_such_thing", 1));
    EXPECT_FALSE(particles::set_particle_property("p", "speed", "fast"));
    EXPECT_FALSE(particles::set_particle_property("q", "speed", 1));
    Value v;
    ASSERT_TRUE(particles::get_particle_type("p")->get("emission_radius", v));
    EXPECT_EQ(v.as_number(), 30);

    rt().advance(500);
    ASSERT_EQ(e->particle_count(), 1u);
    EXPECT_NEAR(e->particles()[0].x, 150, 1e-6);      // started at 100 a second
    EXPECT_NEAR(e->particles()[0].alpha, 0.5, 1e-6);  // but fades at the new rate
    e->start(true);
    const auto& fresh = e->particles().back();
    EXPECT_EQ(fresh.speed, 300);
    EXPECT_LE(std::hypot(fresh.x - 100, fresh.y - 200), 30);
}

TEST_F(Particles, AnEmitterFollowsItsTargetAcrossGroupsAndLeavesItsParticlesBehind) {
    auto layer = new_group();
    layer->x = 50;
    auto tools = new_group();
    tools->x = 10;
    tools->y = 20;
    auto spray = new_rect(100, 100, 40, 40, tools.get());
    particles::create_particle_type("p", still());
    auto e = particles::create_emitter("e", 0, 0, 270, false, true, layer.get());
    particles::attach_particle_type("e", "p", 10, 1000);
    e->follow(spray, -20, 5);
    rt().advance(Runtime::kFrameMs);
    // The nozzle at (80, 105) of the tools group is (90, 125) on screen, (40, 125) in the layer.
    EXPECT_NEAR(e->x, 40, 1e-9);
    EXPECT_NEAR(e->y, 125, 1e-9);
    e->start();
    ASSERT_EQ(e->particle_count(), 1u);
    spray->x = 200;
    rt().advance(Runtime::kFrameMs);
    EXPECT_NEAR(e->x, 140, 1e-9);
    EXPECT_EQ(e->direction, 270);                // it keeps its own direction
    EXPECT_NEAR(e->particles()[0].x, 40, 1e-9);  // the first puff stays where it was sent
    spray->remove_self();
    rt().advance(Runtime::kFrameMs);
    EXPECT_FALSE(e->following());
    EXPECT_NEAR(e->x, 140, 1e-9);
}

TEST_F(Particles, StartedAndThenMovedIntoALayerItsParticlesStandAtItsPlaceInThatLayer) {
    auto front = new_group();
    front->x = 70;
    front->y = -30;
    auto e = particles::create_emitter("e", 0, 0, 0, false, false);
    particles::create_particle_type("p", still());
    particles::attach_particle_type("e", "p", 3, 1000);
    e->x = 30;  // a point already given in the layer's coordinates
    e->y = 130;
    e->start(true);
    front->insert(e);
    rt().advance(Runtime::kFrameMs);
    ASSERT_EQ(e->particle_count(), 3u);
    for (const auto& q : e->particles()) {
        Point screen = front->local_to_content({q.x, q.y});
        EXPECT_NEAR(screen.x, 100, 1e-9);
        EXPECT_NEAR(screen.y, 100, 1e-9);
    }
}

TEST_F(Particles, DeletingAnEmitterByNameReleasesItWhereverItStands) {
    auto scene = new_group();
    auto front = new_group(scene.get());
    particles::create_particle_type("p", still());
    auto e = particles::create_emitter("e_splash", 0, 0, 0, false, false);
    particles::attach_particle_type("e_splash", "p", 10, 100);
    front->insert(e);
    particles::start_emitter("e_splash", true);
    EXPECT_EQ(particles::particle_count(), 10u);
    EXPECT_TRUE(particles::delete_emitter("e_splash"));
    EXPECT_EQ(front->num_children(), 0u);
    EXPECT_TRUE(e->removed());
    EXPECT_EQ(particles::get_emitter("e_splash"), nullptr);
    EXPECT_EQ(particles::particle_count(), 0u);
    EXPECT_FALSE(particles::start_emitter("e_splash"));  // a missing emitter is no error
    EXPECT_FALSE(particles::delete_emitter("e_splash"));

    // One that went with its parent's display tree is gone too.
    auto e2 = particles::create_emitter("e_crush", 0, 0, 0, false, false, front.get());
    scene->remove_self();
    EXPECT_EQ(particles::get_emitter("e_crush"), nullptr);
    EXPECT_EQ(particles::emitter_count(), 0u);

    // A deleted type is detached; its flying particles live on.
    auto e3 = particles::create_emitter("e3", 0, 0, 0, false, true);
    particles::attach_particle_type("e3", "p", 10, 1000);
    particles::start_emitter("e3");
    EXPECT_TRUE(particles::delete_particle_type("p"));
    EXPECT_FALSE(e3->is_active());
    rt().advance(100);
    EXPECT_EQ(e3->particle_count(), 1u);
}

TEST_F(Particles, TheSameSeedGivesTheSameEffect) {
    ParticleParams p = still();
    p.speed = 100;
    p.speed_variation = 50;
    p.direction_spread = 360;
    std::vector<double> first;
    for (int run = 0; run < 2; ++run) {
        SetUp();
        auto e = effect(p, 20, 1000);
        e->start(true);
        rt().advance(200);
        std::vector<double> xs;
        for (const auto& q : e->particles()) xs.push_back(q.x);
        if (run == 0)
            first = xs;
        else
            EXPECT_EQ(xs, first);
        TearDown();
    }
}

}  // namespace
