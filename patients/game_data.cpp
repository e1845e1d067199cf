/*
 * Keeps the run's play state in the runtime's module storage and draws new patients at random.
 * new_patient_record writes the drawn pet and the shrunken bag back into the caller's variables,
 * so the next call avoids this pet and this slot of the bag.
 */
#include "patients/game_data.hpp"

#include "engine/runtime.hpp"
#include "patients/lib_pets.hpp"

namespace game_data {

namespace {
struct Holder {
    std::shared_ptr<GameData> data;
};
}  // namespace

std::shared_ptr<GameData>& game_data() { return eng::rt().module<Holder>().data; }

GameData& ensure() {
    auto& g = game_data();
    if (!g) g = std::make_shared<GameData>();
    return *g;
}

int draw_disease(std::optional<std::vector<int>>& bag, eng::Random& random) {
    if (!bag || bag->empty()) {
        bag = std::vector<int>{};
        for (int d = 1; d <= lib_pets::cnt_diseases; ++d) {
            bag->push_back(d);
            bag->push_back(d);
        }
    }
    // upto counts from 1, hence the minus one. Taking out a single slot leaves the disease's
    // second copy in the bag for a later draw.
    size_t pos = size_t(random.upto((long long)bag->size())) - 1;
    int disease = (*bag)[pos];
    bag->erase(bag->begin() + long(pos));
    return disease;
}

int draw_pet(std::optional<int> last, eng::Random& random) {
    std::vector<int> candidates;
    for (int id = 1; id <= lib_pets::cnt_characters; ++id)
        if (!last || *last != id) candidates.push_back(id);
    // With one character in all, which also came last, nobody else is left and it comes again.
    if (candidates.empty()) return last.value_or(1);
    return candidates[size_t(random.upto((long long)candidates.size())) - 1];
}

patients::PatientRecord new_patient_record(std::optional<int>& last_patient_id, std::optional<std::vector<int>>& bag,
                                           eng::Random& random) {
    patients::PatientRecord r;
    int pet = draw_pet(last_patient_id, random);
    last_patient_id = pet;
    r.id = pet;
    r.disease_id = draw_disease(bag, random);
    r.blinking = true;
    r.mouth = "sad";
    r.eyes = "half";
    r.tears = random.upto(100) < 50;
    return r;
}

}  // namespace game_data
