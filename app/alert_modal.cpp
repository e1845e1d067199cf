/*
 * Draws the top open alert as a panel over a dim layer and sends back the number of the tapped
 * button. A frame updater compares the alert revision with the one last drawn: if it changed,
 * rebuild throws the old view away and builds a new one from the alert's text and buttons; if not,
 * the view is just raised to the front. A button doesn't remove the view itself: it answers the
 * alert, and the view changes when the revision does.
 */
#include "app/alert_modal.hpp"

#include <algorithm>

#include "engine/display.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"

namespace app {

namespace {

struct Modal {
    uint64_t revision = 0;
    eng::GroupPtr view;
};

// The old view goes first, so with no alert open nothing is left on the stage.
void rebuild(Modal& m) {
    if (m.view) {
        m.view->remove_self();
        m.view.reset();
    }
    auto alert = eng::open_alert();
    if (!alert) return;
    auto& st = eng::stage();
    const auto& mt = st.metrics();
    m.view = eng::new_group();
    m.view->name = "alert_modal";
    // The dim layer takes every touch: nothing under an alert can be pressed.
    auto dim = eng::new_rect(mt.center_x(), mt.center_y(), mt.actual_w, mt.actual_h, m.view.get());
    dim->fill = {0, 0, 0, 0.45f};
    dim->add_touch_listener([](eng::TouchEvent&) { return true; });
    const double w = 260;
    auto title = eng::new_text(alert->title, 0, 0, eng::kSystemFontBold, 17, w - 32, "center");
    auto msg = eng::new_text(alert->message, 0, 0, eng::kSystemFont, 14, w - 32, "center");
    const double bh = 40;
    // Two buttons take 80, which makes the panel 146 high plus the heights of title and message.
    // The positions below use the same gaps again, so change both together.
    double h = 24 + title->height() + 10 + msg->height() + 20 + bh * double(alert->buttons.size()) + 12;
    auto panel = eng::new_rounded_rect(mt.center_x(), mt.center_y(), w, h, 14, m.view.get());
    panel->fill = {0.97f, 0.97f, 0.97f, 1};
    double top = mt.center_y() - h / 2;
    m.view->insert(title);
    title->x = mt.center_x();
    title->y = top + 24 + title->height() / 2;
    title->fill = {0.1f, 0.1f, 0.1f, 1};
    m.view->insert(msg);
    msg->x = mt.center_x();
    msg->y = title->y + title->height() / 2 + 10 + msg->height() / 2;
    msg->fill = {0.2f, 0.2f, 0.2f, 1};
    double y = msg->y + msg->height() / 2 + 20 + bh / 2;
    for (size_t i = 0; i < alert->buttons.size(); ++i, y += bh) {
        auto b = eng::new_rounded_rect(mt.center_x(), y, w - 24, bh - 6, 8, m.view.get());
        b->name = "alert_button_" + std::to_string(i + 1);
        b->fill = {0.16f, 0.5f, 0.95f, 1};
        auto label =
            eng::new_text(alert->buttons[i], mt.center_x(), y, eng::kSystemFontBold, 15, 0, "center", m.view.get());
        label->fill = {1, 1, 1, 1};
        int index = int(i) + 1;
        // The button owns this listener, so a strong pointer to itself would keep it alive for
        // good.
        std::weak_ptr<eng::RectObject> wb = b;
        b->add_touch_listener([index, wb](eng::TouchEvent& e) {
            auto self = wb.lock();
            if (!self) return true;
            if (e.phase == eng::TouchPhase::Began) {
                eng::stage().set_focus(self);
                self->alpha = 0.7;
            } else if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) {
                eng::stage().set_focus(nullptr);
                self->alpha = 1;
                // A release counts while the finger is still on the button. The answer is posted,
                // not given here, so the listener ends before the alert can change.
                if (e.phase == eng::TouchPhase::Ended && self->hit_local(self->content_to_local({e.x, e.y})))
                    eng::rt().post([index] { eng::answer_alert(index); });
            }
            return true;
        });
    }
}

}  // namespace

void install_alert_modal() {
    eng::rt().add_updater(
        [](double) {
            auto& m = eng::rt().module<Modal>();
            if (m.revision == eng::alert_revision()) {
                if (m.view) m.view->to_front();  // stays above whatever the game adds
                return;
            }
            m.revision = eng::alert_revision();
            rebuild(m);
        },
        100);
}

}  // namespace app
