// The composite object: the one building block of every screen element. It is a display group
// (or a clipping container) that also owns what its behaviour starts: named parts (`items`),
// sub-groups, layers, timers, tweens and one sound channel, and releases all of them in one call,
// `destroy`; `pause` pauses and resumes them together.
//
// Makers follow one pattern: `new_object` (or `new_object<MyThing>` for a class of their own
// derived from Object), set `params`, add their own methods and the hooks `on_destroy` and
// `on_pause` when they need them, call their create, and hand the object out. Every method is
// virtual, so a derived class may replace any of them; `set_scale` and `add_image` can also be
// replaced for one object by setting `set_scale_fn` / `add_image_fn`.
//
// Objects are held by shared handles. A sound's completion keeps its object alive until it has
// run, so it never finds freed memory; after `destroy` the object is empty and off the display,
// and its methods do nothing (a further `destroy` runs only `on_destroy`).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/display.hpp"
#include "engine/mask.hpp"
#include "engine/sprite.hpp"
#include "engine/timers.hpp"
#include "engine/tween.hpp"
#include "engine/value.hpp"

namespace lib_object {

class Object;
using ObjectPtr = std::shared_ptr<Object>;

// Slot and field names shared by the composite object, its parts and the tween effects.
inline const std::string kTransition = "transition";                // tween slot
inline const std::string kTimer = "timer";                          // timer slot
inline const std::string kBounce = "bounce";                        // tween slot of the press bounce
inline constexpr std::string_view kSoundChannel = "sound_channel";  // field of a part
inline constexpr std::string_view kIgnorePause = "ignore_pause";    // field of a part

// A named part: a plain display object or a nested composite object. Assigning into a table
// entry names the display object after its key, so the driver's `find` sees it.
class Item {
  public:
    Item() = default;
    Item(std::nullptr_t) {}
    template <class T>
    Item(const std::shared_ptr<T>& p) {
        if constexpr (std::is_base_of_v<Object, T>) {
            object_ = p;
            display_ = p ? eng::Obj(p->view) : nullptr;
        } else {
            static_assert(std::is_base_of_v<eng::DisplayObject, T>,
                          "an item is a display object or a composite object");
            display_ = p;
        }
    }
    Item(const Item&) = default;
    Item& operator=(const Item& o) {  // keeps this entry's key
        display_ = o.display_;
        object_ = o.object_;
        name_it();
        return *this;
    }

    const eng::Obj& display() const { return display_; }  // a nested object's view
    const ObjectPtr& object() const { return object_; }   // nested composite object, else null
    template <class T>
    std::shared_ptr<T> as() const {
        if constexpr (std::is_base_of_v<Object, T>)
            return std::dynamic_pointer_cast<T>(object_);
        else
            return std::dynamic_pointer_cast<T>(display_);
    }
    eng::DisplayObject* operator->() const { return display_.get(); }
    explicit operator bool() const { return display_ || object_; }
    const std::string& key() const { return key_; }
    void bind_key(const std::string& k) { key_ = k; }

  private:
    void name_it() {
        if (!key_.empty() && display_) display_->name = key_;
    }
    std::string key_;
    eng::Obj display_;
    ObjectPtr object_;
};

// A named group or layer; assigning names the group after its key.
class GroupEntry {
  public:
    GroupEntry() = default;
    template <class T>
    GroupEntry(std::shared_ptr<T> g) : g_(std::move(g)) {}
    GroupEntry(const GroupEntry&) = default;
    GroupEntry& operator=(const GroupEntry& o) {
        g_ = o.g_;
        if (g_ && !key_.empty()) g_->name = key_;
        return *this;
    }
    const eng::GroupPtr& get() const { return g_; }
    operator const eng::GroupPtr&() const { return g_; }
    eng::Group* operator->() const { return g_.get(); }
    explicit operator bool() const { return bool(g_); }
    void bind_key(const std::string& k) { key_ = k; }

  private:
    std::string key_;
    eng::GroupPtr g_;
};

// name -> entry, in key order. Reading a missing key through operator[] makes an empty entry,
// which every walk skips; find() and has() make nothing.
template <class Entry>
class Table {
  public:
    Entry& operator[](const std::string& key) {
        auto [it, fresh] = m_.try_emplace(key);
        if (fresh) it->second.bind_key(key);
        return it->second;
    }
    Entry* find(std::string_view key) {
        auto it = m_.find(std::string(key));
        return it != m_.end() && it->second ? &it->second : nullptr;
    }
    const Entry* find(std::string_view key) const { return const_cast<Table*>(this)->find(key); }
    bool has(std::string_view key) const { return find(key) != nullptr; }
    void erase(std::string_view key) { m_.erase(std::string(key)); }
    void clear() { m_.clear(); }
    size_t size() const {
        size_t n = 0;
        for (auto& [k, e] : m_) n += e ? 1 : 0;
        return n;
    }
    bool empty() const { return size() == 0; }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (auto& [k, e] : m_)
            if (e) out.push_back(k);
        return out;
    }
    auto begin() { return m_.begin(); }
    auto end() { return m_.end(); }
    auto begin() const { return m_.begin(); }
    auto end() const { return m_.end(); }

  private:
    std::map<std::string, Entry, std::less<>> m_;
};

// The sound slot of anything that plays its own stoppable sound (the composite object is one).
struct SoundSlot {
    int sound_channel = 0;          // 0: none
    bool sound_fading = false;      // a fade-out is under way
    bool dont_nil_channel = false;  // the next completion leaves sound_channel alone
};

struct SoundOptions {
    int loops = 0;                   // repeats; -1 without end
    std::optional<double> volume;    // else the sound table's, else 1
    std::function<void()> callback;  // when the sound ends or is stopped
};

// The sound functions of a slot. play_sound's completion holds `slot` (and so its owner) until
// it has run. The result is sound_channel after the call (0: nothing).
void cancel_sound(SoundSlot& slot);
void fade_sound(SoundSlot& slot, double ms = 1000);
int play_sound(const std::shared_ptr<SoundSlot>& slot, const std::string& name, const SoundOptions& options = {});

// Sheet and sequence data that `add_image` definitions name by `sprite_data`; data modules
// register theirs under their name.
struct SpriteData {
    std::vector<eng::SheetFrame> frames;
    double content_w = 0, content_h = 0;  // the sheet's content size (0: the file's)
    std::vector<eng::SpriteSequence> sequences;
};
void register_sprite_data(const std::string& name, SpriteData data);
const SpriteData* find_sprite_data(const std::string& name);

// What add_image built: the display object (null when its file could not be read) and, for a
// sprite, its sheet.
struct Image {
    eng::Obj object;
    std::shared_ptr<eng::ImageSheet> sheet;
};
// Builds one display object from a definition record (sprite_data, fill, shape or image, then
// anchor, position, rotation, alpha, visibility, scales, blend, tint, path, params, filter) and
// inserts it into parent when one is given.
Image add_image(const eng::Value& definition, eng::Group* parent = nullptr);

struct Options {
    bool is_container = false;  // a clipping container, when width and height are both given
    std::optional<double> width, height;
};

class Object : public SoundSlot, public std::enable_shared_from_this<Object> {
  public:
    Object() = default;  // made through new_object, which builds the view
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    eng::GroupPtr view;  // the group or container on the display

    eng::Value data = eng::Value::record();    // the owner's own data
    eng::Value params = eng::Value::record();  // the maker's parameters
    eng::Value channels = eng::Value::record();
    Table<Item> items;
    Table<GroupEntry> groups;
    Table<GroupEntry> layers;  // stacked in the order they were added
    std::map<std::string, std::shared_ptr<eng::ImageSheet>> sprites;
    std::map<std::string, eng::TimerId> timers;
    std::map<std::string, eng::TweenId> transitions;
    bool is_paused = false;
    bool ignore_pause = false;  // as an item of another composite object: its pause leaves this alone

    std::function<void(Object&)> on_destroy;                            // first thing of every destroy call
    std::function<void(Object&, bool)> on_pause;                        // first thing of every pause that changes state
    std::function<void(Object&, double)> set_scale_fn;                  // replaces set_scale
    std::function<Image(const eng::Value&, eng::Group*)> add_image_fn;  // replaces add_image

    // The single slots: the view's tween slot "transition" and timer slot "timer" (so removing
    // the view cancels them too) and its mask.
    eng::TweenId& transition() { return view->tween_slots[kTransition]; }
    eng::TimerId& timer() { return view->timer_slots[kTimer]; }
    const std::shared_ptr<eng::Mask>& mask() const { return view->mask; }
    void set_mask(std::shared_ptr<eng::Mask> m) { eng::set_mask(*view, std::move(m)); }

    // Without a name: the slot; with one: the entry of transitions / timers.
    virtual void cancel_transition(const std::string& name = "");
    virtual void cancel_timer(const std::string& name = "");
    virtual void cancel_sound();
    virtual void fade_sound(double ms = 1000);
    virtual int play_sound(const std::string& name, const SoundOptions& options = {});
    virtual void destroy_item(const std::string& name);
    virtual void destroy();
    virtual void pause(bool flag);
    virtual void set_scale(double s = 1);
    virtual eng::GroupPtr add_layer(const std::string& name);
    virtual eng::GroupPtr add_group(const std::string& name, const std::string& layer_name = "");
    virtual Image add_image(const eng::Value& definition, eng::Group* parent = nullptr);

    // Puts a part (display object or nested object) on top of this object's view.
    void insert(const Item& part);
    bool destroyed() const { return destroyed_; }
    // This object's handle as its own class.
    template <class T = Object>
    std::shared_ptr<T> handle() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

    // A callback for later (a tween's end, a timer, a listener) that must not outlive this object:
    // fn takes the object as its first parameter, `[](Claw& c, eng::TouchEvent& e) { ... }`, and the
    // callback takes the rest. It holds the object weakly and runs fn only while the object lives
    // and is not destroyed; otherwise it does nothing and answers a value-initialised result
    // (false, nullptr). The class of the first parameter is the one this object is handed as.
    template <class F>
    auto later(F fn) {
        return make_later(std::move(fn), &F::operator());
    }

    void build_view(const Options& options);  // new_object's; once

  private:
    bool destroyed_ = false;  // the tables are gone

    template <class F, class C, class R, class T, class... A>
    auto make_later(F fn, R (C::*)(T&, A...) const) {
        static_assert(std::is_base_of_v<Object, T>, "later's callback takes the object first");
        std::weak_ptr<T> weak = handle<T>();
        return [weak, fn = std::move(fn)](A... args) -> R {
            std::shared_ptr<T> me = weak.lock();
            if (!me || me->destroyed()) return R();
            return fn(*me, std::forward<A>(args)...);
        };
    }
    template <class F, class C, class R, class T, class... A>
    auto make_later(F fn, R (C::*)(T&, A...)) {  // a mutable fn
        static_assert(std::is_base_of_v<Object, T>, "later's callback takes the object first");
        std::weak_ptr<T> weak = handle<T>();
        return [weak, fn = std::move(fn)](A... args) mutable -> R {
            std::shared_ptr<T> me = weak.lock();
            if (!me || me->destroyed()) return R();
            return fn(*me, std::forward<A>(args)...);
        };
    }
};

// A new composite object of class T (Object or a class derived from it), built with args and
// standing on the stage until its maker inserts it somewhere.
template <class T = Object, class... A>
std::shared_ptr<T> new_object(const Options& options = {}, A&&... args) {
    static_assert(std::is_base_of_v<Object, T>, "composite objects derive from lib_object::Object");
    auto p = std::make_shared<T>(std::forward<A>(args)...);
    p->build_view(options);
    return p;
}

// For a class that needs nothing set before its create: new_object, then create, at once.
template <class T, class... A>
std::shared_ptr<T> new_created(A&&... args) {
    auto p = new_object<T>(Options{}, std::forward<A>(args)...);
    p->create();
    return p;
}

// Releases one part the way destroy does: its tween and timer slots, its press bounce (scale
// back to 1), then its own destroy, or its sound, mask and display.
void release_item(const Item& item);
// Releases a group or layer: tween and timer slots, sound, mask, display.
void release_group(eng::Group& group);

}  // namespace lib_object
