/*
 * Wraps the on_destroy already set in one that runs it first and then hands the emitter back, so
 * assigning on_destroy after keep_emitter_alive would drop the hand-back.
 */
#include "treatments/mini_game.hpp"

#include "engine/particles.hpp"

namespace treatments {

void MiniGame::keep_emitter_alive() {
    on_destroy = [before = std::move(on_destroy)](lib_object::Object& self) {
        if (before) before(self);
        auto& mg = static_cast<MiniGame&>(self);
        if (mg.emitter.empty()) return;
        auto em = eng::particles::get_emitter(mg.emitter);
        if (!em) return;
        if (mg.stop_emitter_on_destroy && em->is_active()) em->stop();
        em->clear();
        if (auto* parent = mg.view ? mg.view->parent() : nullptr) parent->insert(em);
    };
}

}  // namespace treatments
