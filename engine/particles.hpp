// Particle effects: named particle types (images and how a particle moves, turns, fades and grows)
// and named emitters that send them out. An emitter is a display object: it stands in the tree,
// can be moved, re-parented and made to follow another object, and draws its particles at its own
// place in the drawing order. Everything updates itself once per frame after the tweens.
//
// Units. Every rate is per second of the loop clock, every time in milliseconds:
//   speed, speed_variation   content units per second
//   speed_change             share of the start speed gained per second (-0.7: a particle loses 70 %
//                            of its start speed each second; its own speed never goes below 0)
//   weight                   share of the engine's gravity, kGravity content units per second^2,
//                            pulling down in the emitter's parent's coordinates
//   direction, spread        degrees, 0 up, turning clockwise; the spread is the full width of the
//                            cone around the emitter's direction (360: every way)
//   rotation, variation      degrees; rotation_change in degrees per second
//   alpha                    0..1; fade_in_speed in alpha per second, up to 1; fade_out_speed in
//                            alpha per second (negative), starting fade_out_delay ms after the
//                            fade-in has reached 1 (after birth when there is no fade-in)
//   scale, variation         times the image size; scale_in_speed in scale per second, up to
//                            max_scale (a shrinking rate stops at 0)
//   life                     ms; a particle dies when its life is over or its alpha reaches 0
//   *_variation              a random amount from 0 to the variation is added to the value
// So that nothing blinks out, a particle fades to nothing over the last quarter of its life (at
// most kEndFadeMs of it) on top of its own fading.
//
// Particles live in the coordinates of the emitter's parent: moving an emitter leaves the
// particles it has sent where they are. Re-parenting carries them over by their numbers into the
// new parent: the game moves an emitter into a layer right before or after starting it, with its
// position already given in that layer, and the first particles must appear there too.
//
// Emission. A type attached at `rate` particles per second for `duration` ms after `delay` ms
// sends its first particle at the delay and then one every 1000 / rate ms, round(rate x duration
// / 1000) in all (at least one); a looping emitter repeats that window without pause until
// stopped. A burst (start(true)) ignores the window: after its delay each attached type sends
// round(rate) particles at once, one second's worth, and the emitter is then done (also when it
// loops). An emitter is active from its start until its last window is over or it is stopped;
// particles still flying do not count.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"
#include "engine/runtime.hpp"
#include "engine/value.hpp"

namespace eng {

inline constexpr double kGravity = 800;    // content units per second^2 at weight 1
inline constexpr double kEndFadeMs = 250;  // longest closing fade of a particle's life

struct ParticleImage {
    std::string file;              // as asked ("images/scene/finish-particle1.png")
    double width = 0, height = 0;  // content units; 0 = the file's own size
};

enum class EmissionShape { Point, Disc };

struct ParticleParams {
    std::vector<ParticleImage> images;  // one is picked at random for each particle
    double weight = 0;
    double speed = 0, speed_variation = 0, speed_change = 0;
    double direction_spread = 0;
    bool turn_along_path = false;  // the image's top points where the particle goes
    double rotation = 0, rotation_variation = 0, rotation_change = 0;
    double alpha = 1, alpha_variation = 0, fade_in_speed = 0, fade_out_speed = 0, fade_out_delay = 0;
    double scale = 1, scale_variation = 0, scale_in_speed = 0, max_scale = 1e9;
    double life = 1000;
    EmissionShape shape = EmissionShape::Point;
    double emission_radius = 0;  // of the disc
    bool kill_off_screen = false;
    Blend blend = Blend::Normal;
    Color tint{};  // white: the images as drawn
};

class ParticleType {
  public:
    ParticleType(std::string name, ParticleParams p);
    const std::string& name() const { return name_; }
    ParticleParams params;
    // A parameter by name, at run time: the fields above by their names ("speed", "scale_variation",
    // "emission_radius", "kill_off_screen"...), plus "shape" ("point" or "disc") and "blend"
    // ("normal", "add"...). New particles take the new value; rates act on live ones at once.
    // False for an unknown name or a value of the wrong kind.
    bool set(std::string_view property, const Value& v);
    bool get(std::string_view property, Value& out) const;

    // Images as found (missing files are left out), with their drawing sizes and the renderer's
    // texture kept for drawing. params.images is read when the type is made; set_images changes it.
    struct Resolved {
        std::string path;
        double w = 0, h = 0;
        mutable void* texture = nullptr;
        mutable uint64_t texture_owner = 0;  // the renderer's cache_token() it came under
        std::shared_ptr<const void> pin;     // keeps the texture while the type lives
    };
    const std::vector<Resolved>& images() const { return resolved_; }
    void set_images(std::vector<ParticleImage> images);

  private:
    std::string name_;
    std::vector<Resolved> resolved_;
};
using ParticleTypePtr = std::shared_ptr<ParticleType>;

class Emitter : public Group {
  public:
    Emitter() = default;
    Kind kind() const override { return Kind::Emitter; }

    double direction = 0;      // degrees, 0 up, clockwise
    bool show_marker = false;  // draws a small mark with the direction, for placing effects
    bool looping = false;

    // Emission.
    void attach(const ParticleTypePtr& type, double rate, double duration_ms, double delay_ms = 0);
    void detach(std::string_view type_name);  // every attachment of that type
    void detach_all();
    void start(bool burst = false);  // (re)starts every attached type from its delay
    void stop();                     // no more particles; the flying ones live on
    void clear();                    // the flying ones go
    bool is_active() const;

    // Follows another object: each frame before emitting, the emitter stands at the target's
    // position plus (dx, dy) in the target's parent's coordinates, converted into its own parent's.
    // It keeps its own direction. A removed target ends the following.
    void follow(const Obj& target, double dx = 0, double dy = 0);
    void unfollow() { follow_.reset(); }
    bool following() const { return !follow_.expired(); }

    size_t particle_count() const { return particles_.size(); }

    // One step of dt ms ending at loop time now (the particle module calls it every frame).
    void update(double now_ms, double dt_ms);

    void draw(Renderer& r, const Affine& m, float alpha) const override;
    void describe(Value& out) const override;

    struct Particle {
        const ParticleType* type;
        uint32_t image;
        double x, y;                 // in the parent's coordinates
        double dx, dy;               // unit direction of its own motion
        double speed0, speed, fall;  // own speed, start speed, speed gained by gravity (down)
        double rotation, scale, alpha;
        double age, life;
        double fade_in_done;  // age at which the fade-in ended (-1 while fading in)
    };
    const std::vector<Particle>& particles() const { return particles_; }

  private:
    struct Attachment {
        ParticleTypePtr type;
        double rate, duration, delay;
        double started = 0;    // loop time of the start
        long long sent = 0;    // particles sent in the current window
        long long window = 0;  // looping: windows finished
        bool running = false;
    };
    std::vector<Attachment> attached_;
    std::vector<Particle> particles_;
    std::vector<ParticleTypePtr> keep_;  // types that flying particles still use
    bool burst_ = false;
    std::weak_ptr<DisplayObject> follow_;
    double follow_dx_ = 0, follow_dy_ = 0;
    void emit(const ParticleType& t, double age_ms);
    void emit_due(Attachment& a, double now_ms);
    struct ScreenBox;
    bool step(Particle& p, double dt_ms, const Affine& to_content, const ScreenBox& box) const;  // false: dies
};
using EmitterPtr = std::shared_ptr<Emitter>;

// The library: types and emitters by name, and the per-frame update (after tweens).
namespace particles {

// A new type under name (an older one of that name is replaced; its particles fly on).
ParticleTypePtr create_particle_type(std::string_view name, ParticleParams params);
ParticleTypePtr get_particle_type(std::string_view name);
bool set_particle_property(std::string_view type_name, std::string_view property, const Value& v);
// Detaches the type from every emitter; particles already flying live on.
bool delete_particle_type(std::string_view name);

// A new emitter at (x, y) of parent (the stage when null); an older one of that name is deleted.
EmitterPtr create_emitter(std::string_view name, double x, double y, double direction, bool show_marker, bool looping,
                          Group* parent = nullptr);
// nullptr for an unknown name or an emitter removed from the tree with its parent.
EmitterPtr get_emitter(std::string_view name);
bool attach_particle_type(std::string_view emitter, std::string_view type, double rate, double duration_ms,
                          double delay_ms = 0);
bool detach_particle_type(std::string_view emitter, std::string_view type);  // "" = all
bool start_emitter(std::string_view name, bool burst = false);
bool stop_emitter(std::string_view name);
bool clear_particles(std::string_view name);
bool emitter_is_active(std::string_view name);
// Takes the emitter out of the library and out of the tree, wherever it stands, with its particles.
bool delete_emitter(std::string_view name);

// Live particles of every emitter (for tests, the driver and the benchmark).
size_t particle_count();
size_t emitter_count();

// Updating runs by itself from the first use; off, the game calls update itself.
void set_auto_update(bool on);
void update(double now_ms);

}  // namespace particles
}  // namespace eng
