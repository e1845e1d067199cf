// The play state of one run: how many patients came, the previous pet, the disease bag and the
// current patient's record. Memory only; made by the reception on its first visit and kept for
// the run (a fresh runtime starts without one). The treatment scenes read the patient from here:
// scene changes carry nothing.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/random.hpp"
#include "patients/patient_record.hpp"

namespace game_data {

struct GameData {
    int patients_cnt = 0;  // 0, then 1 from the first patient on
    // The current patient; the character's first build writes the symptom layout into it.
    std::shared_ptr<patients::PatientRecord> patient;
    std::optional<int> last_patient_id;                  // the previous patient's pet
    std::optional<std::vector<int>> diseases_to_select;  // diseases not drawn yet
};

// The global: null before the reception's first visit.
std::shared_ptr<GameData>& game_data();
// Makes it (patients_cnt 0) when missing; answers it.
GameData& ensure();

// A disease index from the bag: a missing or empty bag is refilled with every disease twice
// (1, 1, 2, 2 ... cnt), then one position is drawn with equal chance and taken out.
int draw_disease(std::optional<std::vector<int>>& bag, eng::Random& random);
// A pet index 1..cnt_characters other than last (each of the rest with equal chance).
int draw_pet(std::optional<int> last, eng::Random& random);
// A new patient's record: the pet is drawn first, then the disease, the tears last (49 in 100).
// The drawing state is updated in place.
patients::PatientRecord new_patient_record(std::optional<int>& last_patient_id, std::optional<std::vector<int>>& bag,
                                           eng::Random& random);

}  // namespace game_data
