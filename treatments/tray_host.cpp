/*
 * Runs one tray from its opening to the end of the step. open() stores the options and wires the
 * menu; a pull on a row reaches pulled_out(), which by default creates a picture, and
 * picture_touch() then drags it, offers it to try_drop and sends it back if refused. Pictures are
 * found by their key in the game's items, not by held pointers.
 */
#include "treatments/tray_host.hpp"

#include "engine/tween.hpp"
#include "frame/sounds.hpp"
#include "frame/utils.hpp"
#include "treatments/scene_template.hpp"

namespace treatments {

void TrayHost::pulled_out(eng::TouchEvent& e) {
    if (options_.pullout)
        options_.pullout(e);
    else
        pullout(e);
}

void TrayHost::open(TrayOptions options) {
    if (!scene_.game) return;
    options_ = std::move(options);
    // Numbering restarts with each opening, so a second tray with the same prefix uses the same
    // keys again.
    pulled = 0;
    lib_items::SideMenuOptions so;
    so.items = options_.rows;
    so.spacing = 5;
    so.began_callback = scene_.game->later([](lib_game::Game& g, const eng::Obj& icon) {
        g.look_at(icon);
        g.start_hints(false);
    });
    // Shared by the three ways an interaction can end: icon released, button used, scroll
    // finished.
    auto idle = scene_.game->later([](lib_game::Game& g) {
        g.look_at(nullptr);
        g.start_hints(true);
    });
    so.ended_callback = [idle](const eng::Obj&) { idle(); };
    so.button_callback = idle;
    so.scroll_callback = [idle](const eng::ScrollEvent& e) {
        if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) idle();
    };
    // The scene is held weakly because it owns the game, which owns the tray and this callback.
    // The comparison drops a pull from a game the scene has since replaced.
    so.pullout_callback = scene_.game->later([ws = scene_.weak_from_this()](lib_game::Game& g, eng::TouchEvent& e) {
        auto s = ws.lock();
        if (!s || s->game.get() != &g) return;
        s->tray_host.pulled_out(e);
    });
    auto tray = lib_items::new_side_menu(std::move(so));
    scene_.game->items["side_menu"] = tray;
    if (lib_object::GroupEntry* front = scene_.game->layers.find("front")) front->get()->insert(tray->view);
    tray->view->x = scene_.scr.R;
    tray->view->y = scene_.scr.cy + 30;
    sounds::play_sound("shelf");
    // The tray is enabled only once it has slid in, and on_shown runs before the hints start, so
    // what it sets up is in place for them.
    tray->show(true, scene_.guard(tray->later([this](lib_items::SideMenu& t) {
        t.enable(true);
        if (options_.on_shown) options_.on_shown();
        scene_.game->start_hints(true);
    })));
}

void TrayHost::close() {
    if (!scene_.game) return;
    scene_.game->start_hints(false);
    auto tray = scene_.item_as<lib_items::SideMenu>("side_menu");
    if (!tray) return scene_.game->finish_treatment();
    tray->enable(false);
    tray->show(false, scene_.guard([this] { scene_.game->finish_treatment(); }));
}

void TrayHost::pullout(eng::TouchEvent& e) {
    auto tray = scene_.item_as<lib_items::SideMenu>("side_menu");
    auto target = e.target.lock();
    const lib_items::TrayItem* row = tray && target ? tray->record(*target) : nullptr;
    lib_object::GroupEntry* front = scene_.game ? scene_.game->layers.find("front") : nullptr;
    if (!row || !front) return;
    // Counted only after the row and layer are found; with the prefix "cotton_" the third pull
    // gets the key "cotton_3".
    ++pulled;
    const std::string key = options_.prefix + std::to_string(pulled);
    auto img = utils::picture(scene_.info.image_dir + row->out_image.image, row->out_image.width, row->out_image.height,
                              front->get().get());
    if (!img) return;
    eng::Point p = front->get()->content_to_local({e.x, e.y});
    img->x = p.x;
    img->y = p.y;
    img->fields.set("key", key);
    scene_.game->items[key] = img;
    std::weak_ptr<TreatmentScene> ws = scene_.weak_from_this();
    img->add_touch_listener([ws, key](eng::TouchEvent& ev) {
        auto s = ws.lock();
        return s ? s->tray_host.picture_touch(key, ev) : false;
    });
    scene_.game->look_at(img);
    // The finger went down on the tray, so its running touch is passed to the picture by id and
    // the same drag goes on.
    eng::stage().hand_over(img, e.id);
}

// Returns false only when the key no longer has an item; other touches count as handled, even
// those ignored for lack of focus.
bool TrayHost::picture_touch(const std::string& key, eng::TouchEvent& e) {
    auto img = scene_.game ? scene_.game->items.find(key) : nullptr;
    if (!img) return false;
    eng::Obj o = img->display();
    auto& st = eng::stage();
    if (e.phase == eng::TouchPhase::Began) {
        st.set_focus(o, e.id);
        o->isFocus = true;
        return true;
    }
    if (!o->isFocus) return true;
    eng::Point p = o->parent() ? o->parent()->content_to_local({e.x, e.y}) : eng::Point{e.x, e.y};
    if (e.phase == eng::TouchPhase::Moved) {
        o->x = p.x;
        o->y = p.y;
        // The picture is moved first, so try_drop sees its new place. Once used, it loses focus
        // and listeners, so the release can't try it again.
        if (options_.try_on_move && options_.try_drop && options_.try_drop(key, o)) {
            st.set_focus(nullptr, e.id);
            o->isFocus = false;
            o->remove_touch_listeners();
        }
        return true;
    }
    if (e.phase != eng::TouchPhase::Ended && e.phase != eng::TouchPhase::Cancelled) return true;
    // A cancelled touch ends like a release. Listeners go before the drop is tried, so a refused
    // picture can't be caught while gliding back.
    o->remove_touch_listeners();
    st.set_focus(nullptr, e.id);
    o->isFocus = false;
    if (options_.try_drop && options_.try_drop(key, o)) return true;
    // Not used: back to the tray, then gone.
    auto tray = scene_.item_as<lib_items::SideMenu>("side_menu");
    // The tray's origin in the picture's parent coordinates; without a tray the picture stays put
    // and is still destroyed after the 250 ms.
    eng::Point home = o->parent() && tray ? o->parent()->content_to_local(tray->view->local_to_content({0, 0}))
                                          : eng::Point{o->x, o->y};
    o->tween_slots[lib_object::kTransition] =
        eng::tween::to(o, {{"x", home.x}, {"y", home.y}}, 250, 0, "", scene_.guard([this, key] {
            scene_.game->destroy_item(key);
            scene_.game->look_at(nullptr);
        }));
    return true;
}

}  // namespace treatments
