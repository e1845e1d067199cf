/*
 * Builds a house ad's full-screen view from a decoded template and runs it until it is closed.
 * `new_creative_view` checks the record and fills the fields that `create` reads; `create` then
 * walks the sorted items, and each one is built, placed, shifted and given its touch and look in
 * turn. What an item leaves in `items`, `layers` and `groups` is what a later "control" item looks
 * up, so the order of the walk matters. Once a way to close is proved, `start` takes the keys, and
 * from then on taps, keys and the parental gate's success all end in `close`.
 */
#include "lib_ads/lib_ads_kavuro_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/files.hpp"
#include "engine/native.hpp"
#include "engine/paint.hpp"
#include "engine/runtime.hpp"
#include "engine/sprite.hpp"
#include "engine/stage.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_kavuro.hpp"
#include "services/parental_gate.hpp"

namespace lib_ads_kavuro {

using eng::Value;

namespace {

void debug(const std::string& m) { utils::debug_log("LIB_ADS_KAVURO", m); }

double num(const Value& v, double fallback) { return item_number(v).value_or(fallback); }

// A size of the template: a positive number up to a screen's worth, else the fallback.
double size_of(const Value& v, double fallback) {
    // Zero, a negative number and text that is no number all give the fallback; 10000 is cut to
    // 8192.
    auto n = item_number(v);
    return n && *n > 0 ? std::min(*n, 8192.0) : fallback;
}

// `fallback` is a copy that the list's parts overwrite one by one, so a short list or a part that
// is no number keeps the fallback's channel: [0.5, 2] over white gives 0.5, 1, 1, 1.
eng::Color color_of(const Value& c, eng::Color fallback) {
    if (!c.is_list()) return fallback;
    float* parts[] = {&fallback.r, &fallback.g, &fallback.b, &fallback.a};
    for (size_t i = 0; i < 4 && i < c.size(); ++i)
        if (auto n = item_number(c.at(i))) *parts[i] = float(std::clamp(*n, 0.0, 1.0));
    return fallback;
}

// `tried` is kept apart from `font` so that a failed load is remembered too, not only a good one.
struct FontState {
    bool tried = false;
    std::shared_ptr<eng::BitmapFont> font;
};

}  // namespace

std::shared_ptr<eng::BitmapFont> count_font() {
    auto& s = eng::rt().module<FontState>();
    if (!s.tried) {
        // Set before the read: a missing font is then looked for and logged once, and later calls
        // return null at once.
        s.tried = true;
        const std::string base = kFont;
        auto table = eng::read_file(base + ".json", eng::Dir::Resources);
        if (table) s.font = eng::new_bitmap_font(base + ".png", eng::parse_json(*table));
        if (!s.font) debug("bitmap font missing: " + base);
    }
    return s.font;
}

// --- The rating widget -------------------------------------------------------------------------

lib_object::ObjectPtr new_rating_widget(const Value& options) {
    auto w = lib_object::new_object();
    w->params = options;
    const RatingGeometry g = rating_geometry(options);
    // The origin is the middle of the widget, so offsets counted from its left edge start here: a
    // width of 205 gives -102.5.
    const double left = -g.item_width / 2;
    eng::Group* root = w->view.get();

    if (is_set(options["rating_show"]))
        if (auto rating = item_number(options["rating_value"])) {
            std::vector<eng::SheetFrame> frames;
            // Eleven frames of 20 x 20 in one column, 24 apart: frame 1 starts at y = 2 and frame
            // 11 at 242, which ends at the sheet's height of 262. The frame numbers of
            // `rating_stars` index this list from 1.
            for (int k = 1; k <= 11; ++k) frames.push_back({2, 2 + 24.0 * (k - 1), 20, 20});
            if (auto sheet = eng::new_image_sheet(kStarSheet, frames, 22, 262)) {
                w->sprites["stars"] = sheet;
                const Stars stars = rating_stars(g, *rating);
                eng::SpriteSequence seq;
                seq.name = "stars";
                seq.start = 1;
                seq.count = 11;
                for (int i = 0; i < 5; ++i) {
                    auto star = eng::new_sprite(sheet, {seq}, root);
                    star->set_frame(stars.frames[size_t(i)]);
                    star->set_width(stars.size);
                    star->set_height(stars.size);
                    star->x = stars.center_x[size_t(i)];
                    star->y = stars.y;
                    w->items["star_" + std::to_string(i + 1)] = star;
                }
            }
        }

    if (is_set(options["users_show"]))
        if (auto users = item_number(options["users_value"])) {
            auto icon = eng::new_image(kPersonIcon, 11, 11, root);
            // With the defaults the icon's left edge is at -102.5 + 81 = -21.5 and the count's at
            // -21.5 + 14 = -7.5. The count is placed from this number and not from the icon, so it
            // keeps its place when the icon cannot be made.
            const double icon_x = left + g.text_min_x;
            if (icon) {
                icon->anchorX = 0;
                // Anchored by the bottom left corner: the icon stands on the widget's origin line,
                // and the count's lower edge lies `text_offset_y` below it.
                icon->anchorY = 1;
                icon->x = icon_x;
                icon->y = 0;
                w->items["users_icon"] = icon;
            }
            if (auto font = count_font()) {
                // A count of 1234567 is shown as "1 234 567".
                const std::string text = group_digits(eng::number_to_string(*users));
                auto cnt = eng::new_bitmap_text(font, text, 0, 0, g.font_size, root);
                cnt->anchorX = 0;
                cnt->anchorY = 1;
                cnt->x = icon_x + g.text_offset_x;
                cnt->y = g.text_offset_y;
                cnt->fill = g.font_color;
                w->items["users_cnt"] = cnt;
            }
        }
    return w;
}

// --- The view ----------------------------------------------------------------------------------

std::shared_ptr<CreativeView> new_creative_view(const Value& record, double W, double H) {
    const Value& creative = record["assets_data"];
    const Value& tpl = record["template_data"];
    if (!tpl["layout"].is_record() || !creative["assets"].is_record()) return nullptr;
    lib_object::Options o;
    o.is_container = true;
    // One unit more on each side than the view, so the clipping edge lies just outside -W/2 .. W/2
    // and -H/2 .. H/2.
    o.width = W + 2;
    o.height = H + 2;
    auto v = lib_object::new_object<CreativeView>(o);
    // These fields must be filled before `create` runs, since it reads the size, the layout and
    // the assets while it builds.
    v->W = W;
    v->H = H;
    v->assets_data = creative;
    v->layout = tpl["layout"];
    v->action_url = creative["url"].is_text() ? creative["url"].as_text() : "";
    v->view->name = "kavuro_creative";
    // A refused view may already hold layers and items, so it is destroyed here and the caller
    // gets null rather than half a view.
    if (!v->create()) {
        v->on_close = nullptr;
        v->destroy();
        return nullptr;
    }
    return v;
}

eng::Bounds CreativeView::view_bounds(const eng::DisplayObject& o) const {
    // The view is built at the content origin without turns or scales, so a content box less
    // the view's own position is in view coordinates (also after the view has moved).
    eng::Bounds b = o.content_bounds();
    // An empty box has no corners worth shifting; callers test `empty` themselves.
    if (b.empty) return b;
    const eng::Point at = view->local_to_content({0, 0});
    b.xMin -= at.x;
    b.xMax -= at.x;
    b.yMin -= at.y;
    b.yMax -= at.y;
    return b;
}

// Makes the item's object under `parent`, or for a "control" finds one that is already there. Null
// means there is nothing to place, and `create` then passes over the item while the rest of the
// layout is still built.
lib_object::Item CreativeView::build_object(const Value& item, eng::Group* parent) {
    const std::string type = item["type"].is_nil() ? "image" : item["type"].as_text();
    if (type == "image") {
        const Value& key = item["asset"];
        if (!key.is_text() && !key.is_number()) return nullptr;
        // The template names a picture by its key and the creative's `assets` record gives the
        // address, so one template can serve many creatives. A numeric key is looked up by its
        // text.
        const Value& address = assets_data["assets"][key.is_text() ? key.as_text() : key.to_string()];
        if (!address.is_text()) return nullptr;
        // The file is named without the image suffix; the picture's own "-hd" rule finds the
        // twin the loader stored for a screen that wants it.
        auto name = asset_file_name(address.as_text(), "");
        if (!name) return nullptr;
        auto path = eng::path_for(std::string(kCacheDir) + name->file);
        if (!path) return nullptr;
        auto& st = eng::stage();
        const std::string resolved = st.resolve_image(*path);
        if (resolved.empty()) return nullptr;
        // The file is measured before an image is made of it, so one over the pixel limit on
        // either side never becomes a display object. The size drawn is a separate matter: it
        // comes from `w` and `h`, and an item with neither fills the view.
        auto [pw, ph] = st.image_size(resolved);
        if (pw <= 0 || ph <= 0 || pw > kMaxImagePixels || ph > kMaxImagePixels) {
            debug("image refused: " + name->file);
            return nullptr;
        }
        return eng::new_image(*path, size_of(item["w"], W), size_of(item["h"], H), parent);
    }
    if (type == "rect") {
        auto r = eng::new_rect(0, 0, size_of(item["w"], W), size_of(item["h"], H), parent);
        r->fill = color_of(item["color"], {1, 1, 1, 1});
        return r;
    }
    if (type == "rating") {
        // Works on a copy of the item: its layout options stay, while the four rating fields are
        // replaced by the creative's, so values for them in the template have no effect.
        Value options = item;
        for (const char* k : {"rating_value", "users_value", "rating_show", "users_show"})
            options.set(k, assets_data[k]);
        auto w = new_rating_widget(options);
        if (parent) parent->insert(w->view);
        // Kept as a composite item of the view, so the view's destroy takes the widget along.
        return lib_object::Item(w);
    }
    if (type == "control") {
        const std::string table = item["object"].as_text();
        const Value& id = item["object_id"];
        if (id.is_nil()) return nullptr;
        // Objects in "items" are found by their 1-based place in the sorted list, layers and
        // groups by name. As items are stored while the walk goes on, a control reaches only those
        // built before it.
        const std::string key = id.is_text() ? id.as_text() : id.to_string();
        if (table == "items") {
            if (auto* it = items.find(key)) return *it;
        } else if (table == "layers") {
            if (auto* l = layers.find(key)) return lib_object::Item(l->get());
        } else if (table == "groups") {
            if (auto* g = groups.find(key)) return lib_object::Item(g->get());
        }
        return nullptr;
    }
    return nullptr;
}

// Works on images and rectangles only; groups, and so the rating widget, are left as they are. A
// blur wins over a named effect, because its branch returns first.
void CreativeView::apply_fill_effect(eng::DisplayObject& o, const Value& item) {
    const auto k = o.kind();
    if (k != eng::DisplayObject::Kind::Image && k != eng::DisplayObject::Kind::Rect) return;
    const Value& blur = item["blur"];
    if (!blur.is_nil() && !(blur.is_bool() && !blur.as_bool())) {
        // `true` is no number and so gives the default of 64; 400 is cut to 256. Only a missing
        // blur or `false` means none.
        const double size = std::clamp(item_number(blur).value_or(64), 0.0, 256.0);
        eng::set_effect(o, "filter.blurGaussian");
        eng::merge_effect_params(o, Value::record({{"horizontal", Value::record({{"blurSize", size}})},
                                                   {"vertical", Value::record({{"blurSize", size}})}}));
        return;
    }
    const Value& effect = item["effect"];
    if (!effect.is_record() || !effect["name"].is_text()) return;
    const std::string& name = effect["name"].as_text();
    // Parameters are merged only after the effect has been accepted, so an unknown name leaves no
    // parameters behind.
    if (!eng::set_effect(o, name)) {
        debug("unknown effect: " + name);
        return;
    }
    if (effect["params"].is_record()) eng::merge_effect_params(o, effect["params"]);
}

void CreativeView::apply_custom_params(eng::DisplayObject& o, const Value& params) {
    // Only these display properties, each of its type and within what a screen can show: a
    // server's template must not reach anything else of an object.
    for (const auto& [key, v] : params.fields()) {
        // A known key with a value of the wrong type fails its branch and ends in the log line,
        // like an unknown key. Numbers out of range are clamped, not refused: an alpha of 1.7
        // becomes 1.
        auto n = item_number(v);
        if (key == "alpha" && n) {
            o.alpha = std::clamp(*n, 0.0, 1.0);
        } else if (key == "rotation" && n) {
            o.rotation = std::clamp(*n, -3600.0, 3600.0);
        } else if ((key == "scale_x" || key == "scale_y") && n) {
            (key == "scale_x" ? o.xScale : o.yScale) = std::clamp(*n, -16.0, 16.0);
        } else if (key == "visible" && v.is_bool()) {
            o.isVisible = v.as_bool();
        } else if (key == "color" && v.is_list() && v.size() >= 3 && v.size() <= 4) {
            // The present fill is the fallback, so a list of three parts keeps the object's own
            // alpha.
            o.fill = color_of(v, o.fill);
        } else {
            debug("custom_params ignored: " + key);
        }
    }
}

// Builds everything, then judges the result as a whole. A single item that cannot be built is
// skipped, but too many items or no way to close makes the whole view fail.
bool CreativeView::create() {
    add_layer("back");
    add_layer("main");
    add_layer("front");
    bands = layout_bands(layout, W, H);
    const std::vector<Value> list = sorted_items(layout["items"]);
    if (list.size() > kMaxItems) {
        debug("too many items: " + std::to_string(list.size()));
        return false;
    }
    size_t index = 0;
    for (const Value& item : list) {
        // Counted before any `continue`, so a skipped item still uses up its number: if the second
        // of three cannot be built, the third is still "3" for a control that names it.
        ++index;
        const std::string layer_name =
            item["layer"].is_text() && !item["layer"].as_text().empty() ? item["layer"].as_text() : std::string("main");
        eng::GroupPtr layer = add_layer(layer_name);
        if (!layer) continue;
        // The position belongs to the layer, not to the item: each item that names the layer sets
        // it again, to 0 where it gives no number, so the last one decides for everything in it.
        // Groups work the same way below.
        layer->x = num(item["layer_x"], 0);
        layer->y = num(item["layer_y"], 0);
        eng::Group* parent = layer.get();
        const bool in_group = item["group"].is_text() && !item["group"].as_text().empty();
        if (in_group) {
            const std::string& gname = item["group"].as_text();
            // A group is found by name alone. It stays in the layer of the item that first named
            // it, even if a later item gives another layer.
            eng::GroupPtr g = groups.has(gname) ? groups.find(gname)->get() : add_group(gname, layer_name);
            if (!g) continue;
            g->x = num(item["group_x"], 0);
            g->y = num(item["group_y"], 0);
            parent = g.get();
        }
        const bool control = item["type"].as_text() == "control";
        const lib_object::Item built = build_object(item, parent);
        eng::Obj obj = built.display();
        if (!obj) continue;

        std::string position = item["position"].is_nil() ? "fixed" : item["position"].as_text();
        // Bands are in view coordinates, which do not fit a child of a group that has its own
        // position, so grouped items are always placed "fixed". A control may keep "relative", as
        // it moves an object that exists already.
        if (in_group && !control) position = "fixed";
        if (position == "fixed") {
            const Placement p = place_fixed(item);
            obj->anchorX = *p.anchor_x;
            obj->anchorY = *p.anchor_y;
            obj->x = p.x;
            obj->y = p.y;
        } else if (position == "relative") {
            Shape shape;
            shape.holds_children = obj->is_group();
            const eng::Bounds b = obj->content_bounds();
            shape.width = b.width();
            shape.height = b.height();
            if (!b.empty) {
                const eng::Point origin = obj->local_to_content({0, 0});
                // Both points move together, so the difference does not depend on where the object
                // stands now. Bounds of 10 .. 30 with the origin at 10 give 10 - 20 = -10.
                shape.center_offset = {origin.x - (b.xMin + b.xMax) / 2, origin.y - (b.yMin + b.yMax) / 2};
            }
            const Placement p = place_relative(item, bands, shape, W, H);
            if (p.anchor_x) obj->anchorX = *p.anchor_x;
            if (p.anchor_y) obj->anchorY = *p.anchor_y;
            obj->x = p.x;
            obj->y = p.y;
        }
        // Added for any `position`. One that is neither "fixed" nor "relative" leaves the
        // coordinates alone, so a control can nudge an object from where it already is.
        obj->x += num(item["offset_x"], 0);
        obj->y += num(item["offset_y"], 0);

        // Comes after the offsets, since they may be what pushes the object out. In a view 320
        // wide the left edge is -160, so a box that starts at -170 moves right by 10.
        if (item["fix_coords"].is_true()) {
            const eng::Point d = keep_inside(view_bounds(*obj), W, H);
            obj->x += d.x;
            obj->y += d.y;
        }
        if (item["touch_id"].is_text()) {
            obj->fields.set("touch_id", item["touch_id"].as_text());
            // A control may give a new touch id to an object that has one already; without this,
            // both listeners would answer the same tap.
            obj->remove_touch_listeners();
            obj->add_touch_listener(later([](CreativeView& v, eng::TouchEvent& e) { return v.touch(e); }));
            touch_objects_.push_back(obj);
        }
        apply_fill_effect(*obj, item);
        if (item["custom_params"].is_record()) apply_custom_params(*obj, item["custom_params"]);
        // A control's object is already stored under the number of the item that made it, so it
        // gets no second entry and keeps its name.
        if (!control) {
            items[std::to_string(index)] = built;
            // Touch areas go by what they do in the display tree (the driver finds them so).
            if (item["touch_id"].is_text()) obj->name = "touch_" + item["touch_id"].as_text();
        }
    }
    // Tested after the whole walk, because a later item can cover, move or hide a close area made
    // earlier. The keys are taken only after this, so a refused view never holds them.
    if (!has_visible_close()) {
        debug("no visible close area");
        return false;
    }
    start(true);
    return true;
}

bool CreativeView::has_visible_close() const {
    const double hw = W / 2, hh = H / 2;
    std::vector<const eng::DisplayObject*> areas;
    for (const auto& w : touch_objects_)
        if (auto o = w.lock(); o && !o->removed()) areas.push_back(o.get());
    // The touch areas that take taps, in the order they are drawn: each takes the taps on its
    // box before every area drawn earlier, and a shown area claims every tap it gets (a
    // "block" too), so a close area under a later one that covers it is no way out.
    struct Shown {
        const eng::DisplayObject* o;
        eng::Bounds box;
    };
    std::vector<Shown> shown;
    std::function<void(const eng::DisplayObject&)> walk = [&](const eng::DisplayObject& o) {
        // Returning here leaves out the children as well, so a close area inside a hidden or fully
        // transparent group does not count.
        if (o.removed() || !o.isVisible || o.alpha <= 0) return;
        if (std::find(areas.begin(), areas.end(), &o) != areas.end()) shown.push_back({&o, view_bounds(o)});
        if (o.is_group())
            for (const auto& c : static_cast<const eng::Group&>(o).children()) walk(*c);
    };
    walk(*view);
    constexpr int kSteps = 8;  // the close area's part inside the view, tried at 8 x 8 points
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].o->fields["touch_id"].as_text() != "close") continue;
        const eng::Bounds& b = shown[i].box;
        if (b.empty) continue;
        // Cuts the box to the view. An area wholly outside, or one that only touches the edge, has
        // no width or height left and is passed over.
        const double x0 = std::max(b.xMin, -hw), x1 = std::min(b.xMax, hw);
        const double y0 = std::max(b.yMin, -hh), y1 = std::min(b.yMax, hh);
        if (!(x1 > x0 && y1 > y0)) continue;
        for (int ix = 0; ix < kSteps; ++ix)
            for (int iy = 0; iy < kSteps; ++iy) {
                // The points are the middles of the 64 cells: a part from 0 to 80 is tried at 5,
                // 15 .. 75. One uncovered point is enough; a free strip that falls between the
                // points counts as covered.
                const double x = x0 + (x1 - x0) * (ix + 0.5) / kSteps, y = y0 + (y1 - y0) * (iy + 0.5) / kSteps;
                bool covered = false;
                for (size_t j = i + 1; j < shown.size() && !covered; ++j) {
                    const eng::Bounds& c = shown[j].box;
                    covered = !c.empty && x >= c.xMin && x <= c.xMax && y >= c.yMin && y <= c.yMax;
                }
                if (!covered) return true;
            }
    }
    return false;
}

// Each path returns true, so a tap on a touch area goes no further. An area acts on the release,
// and only if the press began on it: "Began" takes the focus, and a release without that focus is
// ignored.
bool CreativeView::touch(eng::TouchEvent& e) {
    auto target = e.target.lock();
    if (!target) return true;
    const std::string id = target->fields["touch_id"].as_text();
    if (id == "block") return true;
    auto& st = eng::stage();
    if (e.phase == eng::TouchPhase::Began) {
        st.set_focus(target, e.id);
        return true;
    }
    if (e.phase == eng::TouchPhase::Moved || st.focus(e.id) != target) return true;
    // The focus is given back before acting, since `close` destroys the target.
    st.set_focus(nullptr, e.id);
    if (id == "close") {
        close(false);
    } else if (id == "action" && e.phase == eng::TouchPhase::Ended) {
        // Only a finished tap leads out of the app; a cancelled touch is no tap.
        parental_gate::gate_options opts;
        // Runs only when the gate is passed; this is the one place that reports `clicked` as true.
        opts.success_callback = later([](CreativeView& v) {
            eng::open_url(store_address(v.action_url));
            v.close(true);
        });
        parental_gate::show_dialog(opts);
    }
    return true;
}

void CreativeView::close(bool clicked) {
    if (closed_) return;
    // Set before the callback, so that a `close` called from within `on_close` returns at once.
    closed_ = true;
    auto keep = handle<CreativeView>();  // on_close may drop the last other handle
    if (on_close) on_close(clicked);
    destroy();
}

// True means the key is taken, false leaves it to others. Once enabled, only the back key is
// taken, with "q" in its place on the simulator; its release is taken too, but only the press
// closes.
bool CreativeView::key(const eng::KeyEvent& e) {
    if (!back_button_enabled) {
        debug("back button not enabled");
        return true;
    }
    debug(std::string("key pressed - phase: ") + eng::phase_name(e.phase) + ", keyName: " + e.keyName);
    const bool back =
        (e.keyName == "back" && eng::platform_name() == "Android") || (e.keyName == "q" && eng::is_simulator());
    if (!back) return false;
    if (e.phase == eng::KeyPhase::Down) close(false);
    return true;
}

// Turns the key hold and the delay timer on or off. Both are dropped first in either case, so a
// second start(true) does not leave two of them.
void CreativeView::start(bool on) {
    cancel_timer("enable_back_button");
    overlay_.release();
    if (!on) return;
    overlay_ = frame::OverlayHold(later([](CreativeView& v, const eng::KeyEvent& e) { return v.key(e); }));
    timers["enable_back_button"] = eng::rt().timers.after(kBackKeyDelayMs, later([](CreativeView& v) {
                                                              v.timers.erase("enable_back_button");
                                                              v.back_button_enabled = true;
                                                              debug("enable back button");
                                                          }));
    // However the view comes to be destroyed, the hold and the timer go with it; otherwise the
    // overlay would stay on the stack after its view.
    on_destroy = [](lib_object::Object& o) { static_cast<CreativeView&>(o).start(false); };
}

}  // namespace lib_ads_kavuro
