/*
 * Carries composite screen objects through their life: building display parts from definition
 * records, playing a slot's sound, pausing and teardown. The unnamed-namespace helpers work on the
 * named slots of one display object, so the same code serves an object's own view, its parts, its
 * groups and its layers. The sound methods of Object, and its default add_image, forward to free
 * functions that also work without an Object. Teardown runs from destroy through destroy_item to
 * release_item, which calls destroy again on a nested object, so one call takes down the tree.
 * Sprite data has to be registered before a definition names it.
 */
#include "frame/lib_object.hpp"

#include "engine/audio.hpp"
#include "engine/paint.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/sounds.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"

namespace lib_object {

using eng::Value;

namespace {

void log(const std::string& m) { utils::debug_log("OBJECT", m); }

// A missing slot is a no-op. The entry goes together with the tween, so a later pause or release
// finds no stale id.
void cancel_tween_slot(eng::DisplayObject& o, const std::string& slot) {
    auto it = o.tween_slots.find(slot);
    if (it == o.tween_slots.end()) return;
    eng::tween::cancel(it->second);
    o.tween_slots.erase(it);
}

void cancel_timer_slot(eng::DisplayObject& o, const std::string& slot) {
    auto it = o.timer_slots.find(slot);
    if (it == o.timer_slots.end()) return;
    eng::rt().timers.cancel(it->second);
    o.timer_slots.erase(it);
}

// Touches only the "transition" and "timer" slots; a press bounce sits in a tween slot of its own
// and is not paused here. The lookup uses find because operator[] would create an entry for an
// object that never had a tween or timer.
void pause_slots(eng::DisplayObject& o, bool flag) {
    auto& timers = eng::rt().timers;
    if (auto it = o.tween_slots.find(kTransition); it != o.tween_slots.end())
        flag ? eng::tween::pause(it->second) : eng::tween::resume(it->second);
    if (auto it = o.timer_slots.find(kTimer); it != o.timer_slots.end())
        flag ? timers.pause(it->second) : timers.resume(it->second);
}

// A part's own sound lives in its field "sound_channel".
void stop_part_sound(eng::DisplayObject& o) {
    int ch = o.fields[kSoundChannel].as_int(0);
    if (ch > 0) eng::audio().stop(ch);
    o.fields.erase(kSoundChannel);
}

// Built on the first call, so sprite data can be registered even from another source file's static
// initialiser. It lasts for the whole process, unlike the globals kept on the runtime.
std::map<std::string, SpriteData>& sprite_registry() {
    static std::map<std::string, SpriteData> r;
    return r;
}

double num(const Value& def, std::string_view key, double fallback) { return def[key].as_number(fallback); }

// Shape makers a definition may name, with their argument lists.
eng::Obj make_shape(const std::string& shape, const Value& args) {
    auto a = [&](size_t i) { return args.at(i).as_number(0); };
    if (shape == "newRect" || shape == "rect") return eng::new_rect(a(0), a(1), a(2), a(3));
    if (shape == "newRoundedRect" || shape == "roundedRect") return eng::new_rounded_rect(a(0), a(1), a(2), a(3), a(4));
    if (shape == "newCircle" || shape == "circle") return eng::new_circle(a(0), a(1), a(2));
    if (shape == "newLine" || shape == "line") {
        std::vector<eng::Point> pts;
        // Coordinates come as one flat list of pairs, and an incomplete pair is dropped: five
        // numbers give two points and the fifth is ignored.
        for (size_t i = 0; i + 1 < args.size(); i += 2) pts.push_back({a(i), a(i + 1)});
        return eng::new_line(pts);
    }
    if (shape == "newPolygon" || shape == "polygon") {
        std::vector<eng::Point> pts;
        // The third argument is itself a list, holding the points as flat pairs like those of a
        // line.
        const Value& v = args.at(2);
        for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back({v.at(i).as_number(), v.at(i + 1).as_number()});
        return eng::new_polygon(a(0), a(1), pts);
    }
    // An unknown name is not an error here: the null makes add_image fall back to its image
    // branch.
    return nullptr;
}

// Sorts each parameter by key and type. A number goes to the object's own property when set_number
// accepts the key; whatever is left lands in fields, including a known key with the wrong type,
// such as a numeric "name".
void copy_params(eng::DisplayObject& o, const Value& params) {
    for (const auto& [k, v] : params.fields()) {
        if (k == "name" && v.is_text())
            o.name = v.as_text();
        else if (k == "isVisible" && v.is_bool())
            o.isVisible = v.as_bool();
        else if (k == "isHitTestable" && v.is_bool())
            o.isHitTestable = v.as_bool();
        else if (!(v.is_number() && o.set_number(k, v.as_number())))
            o.fields.set(k, v);
    }
}

}  // namespace

// --- Sounds ---------------------------------------------------------------------------------------

void cancel_sound(SoundSlot& slot) {
    if (slot.sound_channel > 0) {
        log("stop sound on channel " + std::to_string(slot.sound_channel));
        eng::audio().stop(slot.sound_channel);
    }
    slot.sound_channel = 0;
    // Guards the next sound from the old one's late completion. Say channel 3 is fading, is
    // cancelled here, and a new play stores 5: when the completion for 3 arrives, it clears this
    // flag and leaves the 5 in place. A completion that ran inside stop has already cleared
    // sound_fading, so the flag is not raised.
    if (slot.sound_fading) slot.dont_nil_channel = true;
}

// The slot keeps its channel number during the fade, so cancel_sound can still cut the sound
// short. The completion set up in play_sound resets both fields.
void fade_sound(SoundSlot& slot, double ms) {
    if (!slot.sound_channel) return;
    log("fade sound on channel " + std::to_string(slot.sound_channel));
    eng::audio().fade_out(slot.sound_channel, ms);
    slot.sound_fading = true;
}

int play_sound(const std::shared_ptr<SoundSlot>& slot, const std::string& name, const SoundOptions& options) {
    if (!slot) return 0;
    // The player's switch is read at each call.
    if (!frame::session()["sound"].is_true()) return slot->sound_channel;
    // Loads the sound on first use, then looks it up again below. If it is still absent, the slot
    // stays as it was and its present channel is returned.
    if (!sounds::sound(name)) sounds::load_sound(name);
    eng::SoundHandle h = sounds::sound(name);
    if (!h) return slot->sound_channel;
    double volume = 1;
    if (options.volume)
        volume = *options.volume;
    else if (const sounds::SoundDef* d = sounds::find_def(name))
        volume = d->volume;
    auto& a = eng::audio();
    // The channel gets its volume before the play starts, so the sound never starts loud.
    int ch = a.find_free_channel();
    if (ch) a.set_volume(ch, volume);
    // Capturing the slot by shared handle keeps its owner alive until the sound ends, so the
    // writes below reach live memory even if the other handles are gone.
    auto done = [slot, cb = options.callback](const eng::AudioEnd& e) {
        log("playback finished on channel " + std::to_string(e.channel));
        slot->sound_fading = false;
        if (slot->dont_nil_channel)
            slot->dont_nil_channel = false;
        else
            slot->sound_channel = 0;
        // Runs after the slot has been updated, so a callback that plays another sound through the
        // same slot does not get its new channel number wiped.
        if (cb) cb();
    };
    int played =
        ch ? a.play(h, eng::PlayOptions().with_channel(ch).with_loops(options.loops).with_key(name).with_listener(done))
           : 0;
    // Starting a sound does not stop the one the slot held before; the slot just takes the new
    // number, or 0 when no channel was free.
    slot->sound_channel = played;
    const std::string tail = " on channel " + std::to_string(played) + " at volume " + eng::number_to_string(volume);
    log(played ? "play sound " + name + tail : "COULDNT play sound " + name + tail);
    return slot->sound_channel;
}

// --- Sprite data and images -----------------------------------------------------------------------

void register_sprite_data(const std::string& name, SpriteData data) { sprite_registry()[name] = std::move(data); }

// The pointer stays valid while other names are registered, since std::map does not move its
// entries. Registering the same name again overwrites the data it points to.
const SpriteData* find_sprite_data(const std::string& name) {
    auto& r = sprite_registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : &it->second;
}

// One branch makes the object, then the shared properties are applied to whatever came out, and
// parenting comes last. A failed build returns early with a null object, so nothing is inserted
// and callers need to test the result.
Image add_image(const Value& def, eng::Group* parent) {
    Image out;
    const double w = num(def, "width", 0), h = num(def, "height", 0);
    if (def.has("sprite_data")) {
        const SpriteData* sd = find_sprite_data(def["sprite_data"].as_text());
        if (!sd) {
            log("ERROR - add_image: unknown sprite data " + def["sprite_data"].as_text());
            return out;
        }
        out.sheet = eng::new_image_sheet(def["image"].as_text(), sd->frames, sd->content_w, sd->content_h);
        if (!out.sheet) return out;
        auto sprite = eng::new_sprite(out.sheet, sd->sequences);
        // The sequence is chosen before play, so the animation starts in the requested one.
        if (def.has("sequence")) sprite->set_sequence(def["sequence"].as_text());
        if (!def["no_autoplay"].is_true()) sprite->play();
        out.object = sprite;
    } else if (def.has("fill")) {
        const Value& f = def["fill"];
        auto rect = eng::new_rect(0, 0, w, h);
        // The picture repeats across this fill only; other fills keep clamping at the edge.
        eng::set_image_fill(*rect, f["image"].as_text(), true);
        eng::Paint& paint = eng::paint_of(*rect);
        // The grid values are repeat counts turned into a paint scale: grid_x 4 gives 0.25, and a
        // missing count leaves the scale at 1.
        paint.scaleX = 1 / num(f, "grid_x", 1);
        paint.scaleY = 1 / num(f, "grid_y", 1);
        if (f.has("offset_x")) paint.x = num(f, "offset_x", 0);
        if (f.has("offset_y")) paint.y = num(f, "offset_y", 0);
        out.object = rect;
    } else if (def.has("shape") && def.has("shape_params") &&
               (out.object = make_shape(def["shape"].as_text(), def["shape_params"]))) {
    } else {
        // Also reached when a shape is named without shape_params or make_shape does not know it,
        // because the condition above tests the object it has just assigned.
        out.object = eng::new_image(def["image"].as_text(), w, h);
    }
    eng::Obj o = out.object;
    if (!o) return out;
    o->anchorX = num(def, "anchor_x", 0.5);
    o->anchorY = num(def, "anchor_y", 0.5);
    o->x = num(def, "x", 0);
    o->y = num(def, "y", 0);
    o->rotation = num(def, "rotation", 0);
    o->alpha = num(def, "alpha", 1);
    if (def.has("visible")) o->isVisible = def["visible"].truthy();
    // The common scale is only the fallback for each axis: scale 0.5 with scale_x 2 gives 2 across
    // and 0.5 down.
    const double s = num(def, "scale", 1);
    o->xScale = num(def, "scale_x", s);
    o->yScale = num(def, "scale_y", s);
    if (def.has("blend")) o->blendMode = eng::blend_from_name(def["blend"].as_text());
    if (def.has("tint")) o->fill = utils::rgb2color(def["tint"]);
    if (def.has("path")) {
        const Value& p = def["path"];
        for (const char* c : {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"})
            eng::set_path_offset(*o, c, num(p, c, 0));
    }
    // Comes after the named properties, so a number in params that the object accepts as a
    // property replaces the value set above.
    if (def["params"].is_record()) copy_params(*o, def["params"]);
    if (def.has("filter")) {
        // The effect has to be in place first, since the parameters are merged into it.
        eng::set_effect(*o, def["filter"].as_text());
        if (def["filter_params"].is_record()) eng::merge_effect_params(*o, def["filter_params"]);
    }
    if (parent) parent->insert(o);
    return out;
}

// --- Releasing parts ------------------------------------------------------------------------------

void release_item(const Item& item) {
    // This is a reference into the item, so the caller must keep the item alive for the whole
    // call; destroy_item passes its own copy for that reason.
    const eng::Obj& d = item.display();
    if (d) {
        cancel_tween_slot(*d, kTransition);
        cancel_timer_slot(*d, kTimer);
        ui_effects::Params stop;
        stop.action = "stop";
        ui_effects::bounce(d, stop);
    }
    // A nested object stops its own sound and removes its own mask and view in destroy, so those
    // steps are left to plain display parts.
    if (const ObjectPtr& nested = item.object()) {
        nested->destroy();
    } else if (d) {
        stop_part_sound(*d);
        if (d->mask) eng::remove_mask(*d);
        d->remove_self();
    }
}

// The caller must hold a handle to the group throughout. In destroy, the table entry does so until
// the table is cleared.
void release_group(eng::Group& g) {
    cancel_tween_slot(g, kTransition);
    cancel_timer_slot(g, kTimer);
    stop_part_sound(g);
    if (g.mask) eng::remove_mask(g);
    g.remove_self();
}

// --- The composite object -------------------------------------------------------------------------

void Object::build_view(const Options& o) {
    if (view) return;
    // Both sizes must be given, though a size of 0 counts as given. A container request lacking
    // one of them yields a plain group, which does not clip.
    if (o.is_container && o.width && o.height)
        view = eng::new_container(*o.width, *o.height);
    else
        view = eng::new_group();
}

// Changes the display tree only. A part is released by destroy, with its timers and sound, only if
// it is also stored in items.
void Object::insert(const Item& part) {
    if (part.display() && view) view->insert(part.display());
}

void Object::cancel_transition(const std::string& name) {
    if (destroyed_) return;
    if (name.empty()) {
        cancel_tween_slot(*view, kTransition);
        return;
    }
    auto it = transitions.find(name);
    if (it == transitions.end()) return;
    eng::tween::cancel(it->second);
    transitions.erase(it);
}

void Object::cancel_timer(const std::string& name) {
    if (destroyed_) return;
    if (name.empty()) {
        cancel_timer_slot(*view, kTimer);
        return;
    }
    auto it = timers.find(name);
    if (it == timers.end()) return;
    eng::rt().timers.cancel(it->second);
    timers.erase(it);
}

void Object::cancel_sound() { lib_object::cancel_sound(*this); }

void Object::fade_sound(double ms) { lib_object::fade_sound(*this, ms); }

// Needs the object to be owned by a shared handle already, so it cannot be called from a
// constructor, where shared_from_this throws.
int Object::play_sound(const std::string& name, const SoundOptions& options) {
    // The completion holds the whole object through this handle to its sound slot.
    std::shared_ptr<SoundSlot> slot(shared_from_this(), static_cast<SoundSlot*>(this));
    return lib_object::play_sound(slot, name, options);
}

void Object::destroy_item(const std::string& name) {
    if (destroyed_) return;
    const Item* found = items.find(name);
    if (!found) return;
    Item keep = *found;  // the part's own destroy may rewrite this table
    release_item(keep);
    // Erasing by name is harmless if the part's own hook has already taken the entry out.
    items.erase(name);
}

void Object::destroy() {
    ObjectPtr keep = shared_from_this();  // an owner's hook may drop the last other handle
    // The hook runs before anything is released, so on the first call it still sees the full
    // tables, the view and any playing sound.
    if (on_destroy) on_destroy(*this);
    if (destroyed_) {
        // The view handle is never reset, so it can still be used on a repeated call.
        view->remove_self();
        return;
    }
    auto& a = eng::audio();
    if (sound_channel) {
        a.stop(sound_channel);
        sound_channel = 0;
    }
    cancel_tween_slot(*view, kTransition);
    cancel_timer_slot(*view, kTimer);
    for (auto& [k, id] : transitions) eng::tween::cancel(id);
    transitions.clear();
    for (auto& [k, id] : timers) eng::rt().timers.cancel(id);
    timers.clear();
    if (view->mask) eng::remove_mask(*view);
    // Walk a snapshot of the keys: a nested object's hook may take entries out of this table.
    for (const std::string& key : items.keys()) destroy_item(key);
    // Drops the empty entries left by reading missing keys, which keys() skips.
    items.clear();
    for (const std::string& key : groups.keys())
        if (GroupEntry* g = groups.find(key)) release_group(*g->get());
    groups.clear();
    for (const std::string& key : layers.keys())
        if (GroupEntry* l = layers.find(key)) release_group(*l->get());
    layers.clear();
    // Sheets go after the items, so a sheet is not dropped while this object's sprites still use
    // it.
    sprites.clear();
    // Must not be set any earlier: destroy_item returns at once on a destroyed object, so the
    // items would be cleared without being released.
    destroyed_ = true;
    view->remove_self();
    data = Value();
    params = Value();
    channels = Value();
}

void Object::pause(bool flag) {
    // Pauses do not nest: after two pause(true) calls, a single pause(false) resumes the object.
    if (flag == is_paused || destroyed_) return;
    // The hook runs before is_paused changes, so it reads the old state there and the new one from
    // its argument.
    if (on_pause) on_pause(*this, flag);
    auto& a = eng::audio();
    if (sound_channel) {
        if (flag && a.is_playing(sound_channel)) a.pause(sound_channel);
        if (!flag && a.is_paused(sound_channel)) a.resume(sound_channel);
    }
    pause_slots(*view, flag);
    auto& tm = eng::rt().timers;
    for (auto& [k, id] : transitions) flag ? eng::tween::pause(id) : eng::tween::resume(id);
    for (auto& [k, id] : timers) flag ? tm.pause(id) : tm.resume(id);
    // Walks a copy of the keys and looks each one up again, because a nested object's on_pause
    // hook may add or remove items on the way.
    for (const std::string& key : items.keys()) {
        const Item* found = items.find(key);
        if (!found) continue;
        Item item = *found;
        const eng::Obj& d = item.display();
        bool ignore = d && d->fields[kIgnorePause].truthy();
        if (const ObjectPtr& nested = item.object()) {
            // Either mark exempts a nested object: the field on its view or its own ignore_pause.
            // Its slots are not handled here, because its own pause covers them.
            if (!ignore && !nested->ignore_pause) nested->pause(flag);
            continue;
        }
        if (!d) continue;
        if (auto* sprite = dynamic_cast<eng::SpriteObject*>(d.get())) {
            // For a sprite, the ignore mark spares only the frame animation; its tween and timer
            // slots still follow the pause below.
            if (!ignore) flag ? sprite->pause() : sprite->play();
        }
        pause_slots(*d, flag);
    }
    for (auto* table : {&groups, &layers})
        for (auto& [k, g] : *table)
            if (g) pause_slots(*g.get(), flag);
    is_paused = flag;
}

void Object::set_scale(double s) {
    // The replacement takes over completely; the view's scale changes only if it sets it.
    if (set_scale_fn) {
        set_scale_fn(*this, s);
        return;
    }
    view->xScale = s;
    view->yScale = s;
}

eng::GroupPtr Object::add_layer(const std::string& name) {
    if (destroyed_ || name.empty()) {
        log("ERROR - add_layer: missing parameters");
        return nullptr;
    }
    // An empty entry made by reading layers[name] does not count as existing, so the new group
    // fills it.
    if (GroupEntry* l = layers.find(name)) {
        log("WARNING - layer already exists: " + name);
        return l->get();
    }
    auto g = eng::new_group(view.get());
    // Going through operator[] binds the key first, so this assignment also names the group after
    // its layer.
    layers[name] = g;
    return g;
}

eng::GroupPtr Object::add_group(const std::string& name, const std::string& layer_name) {
    if (destroyed_ || name.empty()) {
        log("ERROR - add_group: missing parameters");
        return nullptr;
    }
    if (GroupEntry* g = groups.find(name)) {
        log("WARNING - group already exists: " + name);
        // An existing group is moved only to a layer that already exists. If the layer is missing,
        // the group stays where it is, whereas a new group gets its layer created below.
        if (!layer_name.empty())
            if (GroupEntry* l = layers.find(layer_name)) {
                (*l)->insert(g->get());
                log("WARNING - group reinserted to new parent: " + layer_name);
            }
        return g->get();
    }
    eng::Group* parent = view.get();
    if (!layer_name.empty()) {
        if (GroupEntry* l = layers.find(layer_name)) {
            parent = l->get().get();
        } else {
            log("WARNING - creating groups parent layer: " + layer_name);
            // The raw pointer outlives the temporary handle because the layers table now holds the
            // layer.
            parent = add_layer(layer_name).get();
        }
    }
    auto g = eng::new_group(parent);
    groups[name] = g;
    return g;
}

// The result is not stored in items or sprites; the caller does that. With a null parent, the
// default builder does not insert the image into this object's view.
Image Object::add_image(const Value& definition, eng::Group* parent) {
    if (add_image_fn) return add_image_fn(definition, parent);
    return lib_object::add_image(definition, parent);
}

}  // namespace lib_object
