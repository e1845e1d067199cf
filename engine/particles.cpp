/*
 * Simulates and draws particle effects. The library at the end holds types and emitters by name on
 * the runtime; its updater calls Emitter::update, which moves the emitter to its target, ages the
 * living particles with step and then sends new ones through emit_due and emit. Particles live in
 * the coordinates of the emitter's parent, so those already sent stay behind when the emitter
 * moves. Each points at its type and reads parameters from it while it flies, and keep_ holds
 * those types even after they were detached or deleted. Drawing batches the particles by type and
 * image.
 */
#include "engine/particles.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render.hpp"
#include "engine/stage.hpp"

namespace eng {

namespace {

constexpr double kDeg = M_PI / 180.0;

// Where the children of g stand in content coordinates (the stage for none).
Affine children_to_content(const Group* g) {
    if (!g) return {};
    return g->content_transform() * g->child_offset();
}

// A value from 0 up to v out of the runtime's cosmetic generator. When v is 0 or less no number is
// drawn, so the sequence for later draws does not shift.
double random_upto(double v) { return v > 0 ? rt().cosmetic.unit() * v : 0; }

// Numbers of a type by name.
struct NumberField {
    const char* name;
    double ParticleParams::*field;
};
// Both set and get walk this table, so one entry makes a numeric parameter readable and writable
// by name.
constexpr NumberField kNumbers[] = {
    {"weight", &ParticleParams::weight},
    {"speed", &ParticleParams::speed},
    {"speed_variation", &ParticleParams::speed_variation},
    {"speed_change", &ParticleParams::speed_change},
    {"direction_spread", &ParticleParams::direction_spread},
    {"rotation", &ParticleParams::rotation},
    {"rotation_variation", &ParticleParams::rotation_variation},
    {"rotation_change", &ParticleParams::rotation_change},
    {"alpha", &ParticleParams::alpha},
    {"alpha_variation", &ParticleParams::alpha_variation},
    {"fade_in_speed", &ParticleParams::fade_in_speed},
    {"fade_out_speed", &ParticleParams::fade_out_speed},
    {"fade_out_delay", &ParticleParams::fade_out_delay},
    {"scale", &ParticleParams::scale},
    {"scale_variation", &ParticleParams::scale_variation},
    {"scale_in_speed", &ParticleParams::scale_in_speed},
    {"max_scale", &ParticleParams::max_scale},
    {"life", &ParticleParams::life},
    {"emission_radius", &ParticleParams::emission_radius},
};
struct BoolField {
    const char* name;
    bool ParticleParams::*field;
};
constexpr BoolField kBools[] = {
    {"turn_along_path", &ParticleParams::turn_along_path},
    {"kill_off_screen", &ParticleParams::kill_off_screen},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Types

ParticleType::ParticleType(std::string name, ParticleParams p) : params(std::move(p)), name_(std::move(name)) {
    set_images(params.images);
}

// Rebuilds the resolved list, leaving out pictures with no file or no usable size, so its indexes
// need not match those of params.images. Particles keep an index into the resolved list.
void ParticleType::set_images(std::vector<ParticleImage> images) {
    params.images = std::move(images);
    resolved_.clear();
    for (const auto& im : params.images) {
        std::string path = stage().resolve_image(im.file);
        if (path.empty()) continue;
        Resolved r;
        r.path = path;
        r.w = im.width;
        r.h = im.height;
        r.pin = stage().pin_image(path);
        if (r.w <= 0 || r.h <= 0) {
            auto [pw, ph] = stage().image_size(path);
            if (pw <= 0 || ph <= 0) continue;
            // A "-hd" twin picked for the screen holds twice the pixels of the design size.
            bool twin = path.find("-hd.") != std::string::npos && im.file.find("-hd.") == std::string::npos;
            // A twin 128 pixels wide counts as 64 units, while a "-hd." file asked for by that
            // name keeps its pixel size. A width or height given by the caller is not scaled.
            double f = twin ? 0.5 : 1.0;
            if (r.w <= 0) r.w = pw * f;
            if (r.h <= 0) r.h = ph * f;
        }
        resolved_.push_back(std::move(r));
    }
}

// False means an unknown name or an unsuitable value, and the parameter stays as it was. Values
// read in step or draw, such as weight, also affect living particles; those read only in emit,
// such as speed or life, affect new ones.
bool ParticleType::set(std::string_view prop, const Value& v) {
    for (const auto& f : kNumbers)
        if (prop == f.name) {
            if (!v.is_number()) return false;
            params.*f.field = v.as_number();
            return true;
        }
    for (const auto& f : kBools)
        if (prop == f.name) {
            if (!v.is_bool()) return false;
            params.*f.field = v.as_bool();
            return true;
        }
    if (prop == "shape") {
        if (v.as_text() == "point")
            params.shape = EmissionShape::Point;
        else if (v.as_text() == "disc")
            params.shape = EmissionShape::Disc;
        else
            return false;
        return true;
    }
    if (prop == "blend") {
        if (!v.is_text()) return false;
        params.blend = blend_from_name(v.as_text());
        return true;
    }
    return false;
}

bool ParticleType::get(std::string_view prop, Value& out) const {
    for (const auto& f : kNumbers)
        if (prop == f.name) {
            out = Value(params.*f.field);
            return true;
        }
    for (const auto& f : kBools)
        if (prop == f.name) {
            out = Value(params.*f.field);
            return true;
        }
    if (prop == "shape") {
        out = Value(params.shape == EmissionShape::Disc ? "disc" : "point");
        return true;
    }
    if (prop == "blend") {
        out = Value(blend_name(params.blend));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Emitters

struct Emitter::ScreenBox {
    double x0, y0, x1, y1;
};

// Negative numbers count as 0. rate means particles per second for a stream but the number sent at
// once for a burst; start decides which applies.
void Emitter::attach(const ParticleTypePtr& type, double rate, double duration_ms, double delay_ms) {
    if (!type) return;
    Attachment a;
    a.type = type;
    a.rate = std::max(0.0, rate);
    a.duration = std::max(0.0, duration_ms);
    a.delay = std::max(0.0, delay_ms);
    // Attached while the emitter runs, the type joins in from now.
    if (is_active()) {
        a.started = rt().now_ms();
        a.running = true;
    }
    attached_.push_back(std::move(a));
}

// Particles already in flight go on, since keep_ still holds their type.
void Emitter::detach(std::string_view type_name) {
    std::erase_if(attached_, [&](const Attachment& a) { return a.type->name() == type_name; });
}

void Emitter::detach_all() { attached_.clear(); }

// Restarts the timing of each attachment from zero. Particles left from an earlier start stay.
void Emitter::start(bool burst) {
    if (removed()) return;
    burst_ = burst;
    double now = rt().now_ms();
    for (auto& a : attached_) {
        a.started = now;
        a.sent = 0;
        a.window = 0;
        a.running = true;
    }
    // What is due at once (no delay) appears within the call.
    for (auto& a : attached_) emit_due(a, now);
}

void Emitter::stop() {
    for (auto& a : attached_) a.running = false;
}

void Emitter::clear() {
    // Particles hold bare pointers to their types, so they go before keep_ lets the types go.
    particles_.clear();
    keep_.clear();
}

bool Emitter::is_active() const {
    return std::any_of(attached_.begin(), attached_.end(), [](const Attachment& a) { return a.running; });
}

void Emitter::follow(const Obj& target, double dx, double dy) {
    // Does not keep the target alive: update locks this reference each time and drops it once the
    // target is gone or removed.
    follow_ = target;
    follow_dx_ = dx;
    follow_dy_ = dy;
}

void Emitter::emit_due(Attachment& a, double now) {
    if (!a.running) return;
    double e = now - a.started - a.delay;
    if (e < 0) return;
    if (a.rate <= 0) {
        a.running = false;
        return;
    }
    if (burst_) {
        // A burst sends its whole count in one go, and at least 1, since a rate of 0.3 would round
        // to none. It ends there even when looping is set.
        long long n = std::max(1LL, std::llround(a.rate));
        for (long long i = 0; i < n; ++i) emit(*a.type, e);
        a.running = false;
        return;
    }
    // The number sent in one window: 50 a second for 2000 ms gives 100, which are 20 ms apart.
    // Without a duration a stream has no window to fill and stops without sending.
    long long total = a.duration > 0 ? std::max(1LL, std::llround(a.rate * a.duration / 1000.0)) : 0;
    if (total == 0) {
        a.running = false;
        return;
    }
    double interval = 1000.0 / a.rate;
    // A stalled loop must not pour out thousands at once.
    for (int guard = 0; guard < 5000; ++guard) {
        if (a.sent >= total) {
            if (!looping) {
                a.running = false;
                return;
            }
            ++a.window;
            a.sent = 0;
        }
        // Computed from the counters instead of summed up, so rounding errors do not grow. With
        // windows of 2000 ms and 20 ms between particles, window 1 and sent 3 fall due at 2000 +
        // 60 = 2060 ms. What is not due yet, or was held back by the guard, waits for the next
        // call because the counters stay.
        double t = double(a.window) * a.duration + double(a.sent) * interval;
        if (t > e) return;
        emit(*a.type, e - t);
        ++a.sent;
    }
}

// age is how many ms ago the particle was due. It joins particles_ only if it survives being moved
// on by that time.
void Emitter::emit(const ParticleType& t, double age) {
    const ParticleParams& pp = t.params;
    if (t.images().empty()) return;
    auto& rnd = rt().cosmetic;
    Particle p{};
    p.type = &t;
    p.image = t.images().size() > 1 ? uint32_t(rnd.range(0, (long long)t.images().size() - 1)) : 0;
    p.x = x;
    p.y = y;
    if (pp.shape == EmissionShape::Disc && pp.emission_radius > 0) {
        // The square root spreads the points evenly over the disc's area; a plain random radius
        // would crowd them at the centre.
        double r = pp.emission_radius * std::sqrt(rnd.unit()), a = rnd.unit() * 2 * M_PI;
        p.x += r * std::cos(a);
        p.y += r * std::sin(a);
    }
    // The spread is the full angle: 30 gives up to 15 degrees to either side.
    double dir = direction + (pp.direction_spread > 0 ? (rnd.unit() - 0.5) * pp.direction_spread : 0);
    // Direction 0 points up and 90 to the right, as y grows downwards.
    p.dx = std::sin(dir * kDeg);
    p.dy = -std::cos(dir * kDeg);
    p.speed0 = p.speed = pp.speed + random_upto(pp.speed_variation);
    p.fall = 0;
    p.rotation = pp.rotation + random_upto(pp.rotation_variation);
    p.scale = std::max(0.0, pp.scale + random_upto(pp.scale_variation));
    p.alpha = std::clamp(pp.alpha + random_upto(pp.alpha_variation), 0.0, 1.0);
    p.age = 0;
    p.life = pp.life;
    // Holds -1 while the particle still fades in, and afterwards the age at which that ended; 0
    // means there was no fade-in to wait for.
    p.fade_in_done = pp.fade_in_speed > 0 && p.alpha < 1 ? -1 : 0;
    if (pp.turn_along_path && p.speed > 0) p.rotation = std::atan2(p.dx, -p.dy) / kDeg;
    // Sent earlier within the frame than now: let it catch up, so a stream has no clumps.
    if (age > 0 && !step(p, age, {}, {-1e18, -1e18, 1e18, 1e18})) return;
    // The first particle of a type puts a shared pointer beside the bare one in p.type. Without
    // it, detaching or deleting the type could leave particles pointing at freed memory.
    if (std::find_if(keep_.begin(), keep_.end(), [&](const ParticleTypePtr& k) { return k.get() == &t; }) ==
        keep_.end()) {
        for (auto& a : attached_)
            if (a.type.get() == &t) {
                keep_.push_back(a.type);
                break;
            }
    }
    particles_.push_back(p);
}

// Moves one particle on by dt ms; false means it is finished and must be dropped. Transform and
// box matter only for kill_off_screen, so emit can pass an immense box and leave that test to the
// next update.
bool Emitter::step(Particle& p, double dt, const Affine& to_content, const ScreenBox& box) const {
    const ParticleParams& pp = p.type->params;
    double s = dt / 1000.0;
    p.age += dt;
    if (p.age >= p.life) return false;

    // speed_change is the share of the starting speed gained per second: a start of 200 with -0.5
    // loses 100 a second and stands still after two seconds. The floor at 0 keeps it from flying
    // backwards.
    p.speed += pp.speed_change * p.speed0 * s;
    if (p.speed < 0) p.speed = 0;
    // The fall builds up apart from speed, so gravity goes on acting after the particle's own
    // speed has reached 0.
    p.fall += pp.weight * kGravity * s;
    double vx = p.dx * p.speed, vy = p.dy * p.speed + p.fall;
    p.x += vx * s;
    p.y += vy * s;

    if (pp.turn_along_path) {
        // Flying straight up is rotation 0 and to the right 90. A particle that does not move
        // keeps its last angle, as there is no direction to take one from.
        if (vx != 0 || vy != 0) p.rotation = std::atan2(vx, -vy) / kDeg;
    } else {
        p.rotation += pp.rotation_change * s;
    }

    if (pp.scale_in_speed > 0) {
        if (p.scale < pp.max_scale) p.scale = std::min(pp.max_scale, p.scale + pp.scale_in_speed * s);
    } else if (pp.scale_in_speed < 0) {
        p.scale = std::max(0.0, p.scale + pp.scale_in_speed * s);
    }

    if (p.fade_in_done < 0) {
        // The type may change in flight. With a fade-in speed of 0 or less alpha would not climb
        // to 1, so the fade-in counts as over and the fade-out can begin.
        if (pp.fade_in_speed <= 0)
            p.fade_in_done = p.age;
        else {
            p.alpha += pp.fade_in_speed * s;
            if (p.alpha >= 1) {
                // The fade-out delay counts from the moment within the step that alpha reached 1.
                p.fade_in_done = p.age - (p.alpha - 1) / pp.fade_in_speed * 1000.0;
                // The overshoot had to be used before it is cut off here: 1.04 at a fade-in speed
                // of 4 means alpha passed 1 already 10 ms ago.
                p.alpha = 1;
            }
        }
    } else {
        // Only the part of the step after the delay fades.
        double fading = std::clamp(p.age - p.fade_in_done - pp.fade_out_delay, 0.0, dt);
        // fade_out_speed is added, so a negative value fades. With no fade-in, a delay of 100 and
        // a step of 16 ms ending at age 110, just 10 ms count.
        p.alpha = std::clamp(p.alpha + pp.fade_out_speed * fading / 1000.0, 0.0, 1.0);
        if (p.alpha <= 0) return false;
    }

    if (pp.kill_off_screen) {
        Point c = to_content.apply({p.x, p.y});
        const auto& im = p.type->images()[p.image];
        // The square root of the determinant is the transform's scale by area, which brings the
        // radius into content units. Half the diagonal is used because it covers the picture at
        // any rotation.
        double ps = std::sqrt(std::fabs(to_content.a * to_content.d - to_content.b * to_content.c));
        double r = 0.5 * std::hypot(im.w, im.h) * p.scale * ps;
        if (c.x + r < box.x0 || c.x - r > box.x1 || c.y + r < box.y0 || c.y - r > box.y1) return false;
    }
    return true;
}

// Steps first and sends afterwards: emit already brings a new particle up to the present, so
// stepping it here as well would count its time twice.
void Emitter::update(double now, double dt) {
    if (removed()) return;
    Affine pm = children_to_content(parent());

    if (auto t = follow_.lock(); t && !t->removed()) {
        // The target may sit in another group, so its position goes out to content coordinates and
        // back into those of the emitter's parent.
        Point c = children_to_content(t->parent()).apply({t->x + follow_dx_, t->y + follow_dy_});
        Point l = pm.inverse().apply(c);
        x = l.x;
        y = l.y;
    } else {
        follow_.reset();
    }

    if (dt > 0 && !particles_.empty()) {
        const Stage& st = stage();
        double ox = st.screen_origin_x(), oy = st.screen_origin_y();
        ScreenBox box{ox, oy, ox + st.metrics().actual_w, oy + st.metrics().actual_h};
        // Survivors move to the front in their old order, which keeps the drawing order within an
        // image, and the tail is cut off.
        size_t w = 0;
        for (size_t i = 0; i < particles_.size(); ++i)
            if (step(particles_[i], dt, pm, box)) particles_[w++] = particles_[i];
        particles_.resize(w);
    }
    for (auto& a : attached_) emit_due(a, now);
    // Types are let go only when no particle is left that could point at them.
    if (particles_.empty() && !keep_.empty()) keep_.clear();
}

void Emitter::draw(Renderer& r, const Affine& m, float alpha) const {
    // Particles stand in the parent's coordinates: undo the emitter's own placement.
    Affine pm = m * local_transform().inverse();
    // One geometry call per image (and type, for its blend and tint) instead of one per particle:
    // particles of one image keep their order, images are drawn one after the other.
    struct Run {
        const ParticleType* type;
        uint32_t image;
    };
    static thread_local std::vector<Run> runs;
    static thread_local std::vector<SDL_Vertex> verts;
    static thread_local std::vector<int> idx;
    runs.clear();
    // Lists each pair of type and image once, in the order of its first particle, which is also
    // the order the batches are drawn in.
    for (const auto& p : particles_)
        if (std::none_of(runs.begin(), runs.end(),
                         [&](const Run& k) { return k.type == p.type && k.image == p.image; }))
            runs.push_back({p.type, p.image});
    for (const Run& run : runs) {
        const auto& im = run.type->images()[run.image];
        // The stored texture counts only for the renderer token it was fetched under; with another
        // token it is looked up again.
        if (im.texture_owner != r.cache_token()) {
            im.texture = r.texture_for(im.path);
            im.texture_owner = r.cache_token();
        }
        if (!im.texture) continue;
        const ParticleParams& pp = run.type->params;
        auto u8 = [](double v) { return Uint8(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
        Uint8 cr = u8(pp.tint.r), cg = u8(pp.tint.g), cb = u8(pp.tint.b);
        verts.clear();
        idx.clear();
        const double hw = im.w / 2, hh = im.h / 2;
        for (const auto& p : particles_) {
            if (p.type != run.type || p.image != run.image) continue;
            double a = p.alpha;
            // Fades the end of a particle's life so that it does not vanish abruptly. The window
            // is kEndFadeMs or a quarter of the life, whichever is shorter; halfway through it the
            // drawn alpha is halved, while p.alpha stays unchanged.
            double window = std::min(kEndFadeMs, p.life / 4);
            if (window > 0 && p.life - p.age < window) a *= (p.life - p.age) / window;
            Uint8 ca = u8(pp.tint.a * alpha * a);
            if (ca == 0) continue;
            double cs = std::cos(p.rotation * kDeg) * p.scale, sn = std::sin(p.rotation * kDeg) * p.scale;
            Affine mm = pm * Affine{cs, sn, -sn, cs, p.x, p.y};
            SDL_Color c{cr, cg, cb, ca};
            int base = int(verts.size());
            auto put = [&](double lx, double ly, float u, float v) {
                Point q = mm.apply({lx, ly});
                verts.push_back(SDL_Vertex{SDL_FPoint{float(q.x), float(q.y)}, c, SDL_FPoint{u, v}});
            };
            put(-hw, -hh, 0, 0);
            put(hw, -hh, 1, 0);
            put(hw, hh, 1, 1);
            put(-hw, hh, 0, 1);
            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        if (verts.empty()) continue;
        auto* tex = static_cast<SDL_Texture*>(im.texture);
        r.geometry(tex, sdl_blend_mode(pp.blend), verts.data(), int(verts.size()), idx.data(), int(idx.size()));
    }
    // The circle sits at the emitter's own origin and so uses m; the line starts at x, y in the
    // parent's coordinates, where the particles fly, and so uses pm.
    if (show_marker) {
        r.draw_circle(m, {0, 0}, 5, Color{1, 0.2f, 0.2f, 0.8f}, Color{1, 1, 1, 1}, 1, alpha, Blend::Normal);
        double d = direction * kDeg;
        r.draw_polyline(pm, {{x, y}, {x + 18 * std::sin(d), y - 18 * std::cos(d)}}, Color{1, 0.2f, 0.2f, 1}, 2, alpha,
                        Blend::Normal);
    }
    Group::draw(r, m, alpha);
}

void Emitter::describe(Value& out) const {
    out.set("particles", double(particles_.size()));
    out.set("active", is_active());
}

// ---------------------------------------------------------------------------------------------
// The library

namespace {

// One registry per runtime, made on first use. An emitter can be removed from the stage without
// delete_emitter, so update and emitter() drop such entries when they meet them.
struct Library {
    std::map<std::string, ParticleTypePtr, std::less<>> types;
    std::map<std::string, EmitterPtr, std::less<>> emitters;
    UpdaterId updater = 0;
    bool auto_update = true;
    double last = 0;
    Library() : last(rt().now_ms()) { hook(); }
    void hook() {
        // A nonzero updater id means registered, so calling hook again adds no second one. The
        // callback captures this, so the library must stay at its address while registered.
        if (auto_update && !updater) updater = rt().add_updater([this](double now) { update(now); }, 10);
    }
    void update(double now) {
        double dt = std::max(0.0, now - last);
        last = now;
        // The list owns a reference to each emitter, so the loop below does not depend on the map
        // while the updates run.
        std::vector<EmitterPtr> list;
        list.reserve(emitters.size());
        for (auto it = emitters.begin(); it != emitters.end();) {
            if (it->second->removed())
                it = emitters.erase(it);
            else
                list.push_back((it++)->second);
        }
        for (auto& e : list) e->update(now, dt);
    }
    EmitterPtr emitter(std::string_view name) {
        auto it = emitters.find(name);
        if (it == emitters.end()) return nullptr;
        if (it->second->removed()) {
            emitters.erase(it);
            return nullptr;
        }
        return it->second;
    }
};

Library& lib() { return rt().module<Library>(); }

}  // namespace

namespace particles {

ParticleTypePtr create_particle_type(std::string_view name, ParticleParams params) {
    auto t = std::make_shared<ParticleType>(std::string(name), std::move(params));
    auto& L = lib();
    // The old type is also taken off its emitters, and the new one is not attached in its place.
    if (auto old = L.types.find(name); old != L.types.end()) delete_particle_type(name);
    L.types.emplace(std::string(name), t);
    return t;
}

ParticleTypePtr get_particle_type(std::string_view name) {
    auto& L = lib();
    auto it = L.types.find(name);
    return it == L.types.end() ? nullptr : it->second;
}

bool set_particle_property(std::string_view type_name, std::string_view property, const Value& v) {
    auto t = get_particle_type(type_name);
    return t && t->set(property, v);
}

bool delete_particle_type(std::string_view name) {
    auto& L = lib();
    auto it = L.types.find(name);
    if (it == L.types.end()) return false;
    // Keeps the type alive past the erase, since its name is still read for the detaching below.
    ParticleTypePtr t = it->second;
    L.types.erase(it);
    for (auto& [n, e] : L.emitters) e->detach(t->name());
    return true;
}

EmitterPtr create_emitter(std::string_view name, double x, double y, double direction, bool show_marker, bool looping,
                          Group* parent) {
    auto& L = lib();
    if (L.emitters.count(name)) delete_emitter(name);
    auto e = std::make_shared<Emitter>();
    e->name = std::string(name);
    e->x = x;
    e->y = y;
    e->direction = direction;
    e->show_marker = show_marker;
    e->looping = looping;
    place(e, parent);
    L.emitters.emplace(std::string(name), e);
    return e;
}

EmitterPtr get_emitter(std::string_view name) { return lib().emitter(name); }

bool attach_particle_type(std::string_view emitter, std::string_view type, double rate, double duration_ms,
                          double delay_ms) {
    auto e = get_emitter(emitter);
    auto t = get_particle_type(type);
    if (!e || !t) return false;
    e->attach(t, rate, duration_ms, delay_ms);
    return true;
}

bool detach_particle_type(std::string_view emitter, std::string_view type) {
    auto e = get_emitter(emitter);
    if (!e) return false;
    if (type.empty())
        e->detach_all();
    else
        e->detach(type);
    return true;
}

bool start_emitter(std::string_view name, bool burst) {
    auto e = get_emitter(name);
    if (e) e->start(burst);
    // True says that the emitter exists, not that it sent anything.
    return bool(e);
}

bool stop_emitter(std::string_view name) {
    auto e = get_emitter(name);
    if (e) e->stop();
    return bool(e);
}

bool clear_particles(std::string_view name) {
    auto e = get_emitter(name);
    if (e) e->clear();
    return bool(e);
}

bool emitter_is_active(std::string_view name) {
    auto e = get_emitter(name);
    return e && e->is_active();
}

bool delete_emitter(std::string_view name) {
    auto& L = lib();
    auto it = L.emitters.find(name);
    if (it == L.emitters.end()) return false;
    EmitterPtr e = it->second;
    L.emitters.erase(it);
    // Others may still hold this emitter, so it is stopped, emptied and taken out of its parent as
    // well as forgotten by name.
    e->stop();
    e->clear();
    e->unfollow();
    e->remove_self();
    return true;
}

size_t particle_count() {
    size_t n = 0;
    for (auto& [k, e] : lib().emitters) n += e->particle_count();
    return n;
}

// Emitters already removed from the stage are counted until an update or a lookup by name drops
// them.
size_t emitter_count() { return lib().emitters.size(); }

void set_auto_update(bool on) {
    auto& L = lib();
    L.auto_update = on;
    if (!on && L.updater) {
        rt().remove_updater(L.updater);
        L.updater = 0;
    }
    // Does nothing after switching off, because auto_update is then false; after switching on it
    // registers the updater unless one is still there.
    L.hook();
}

// now_ms has to be on the clock of rt().now_ms(), from which the first step is measured. Steps
// count from the last update of either kind, so mixing manual and automatic calls counts no time
// twice.
void update(double now_ms) { lib().update(now_ms); }

}  // namespace particles
}  // namespace eng
