// The reception "scene_reception": every visit brings one new patient out of the bush. The
// player answers its ailment with one of five buttons; the right one opens that treatment, the
// home button and the back key lead to the title.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "frame/lib_object.hpp"
#include "patients/lib_items.hpp"
#include "patients/lib_pets.hpp"

namespace scene_reception {

class Reception : public lib_object::Object {
  public:
    std::optional<int> last_patient_id;
    std::optional<std::vector<int>> diseases_to_select;

    void create();
    int select_disease();
    int select_patient();
    void new_patient();
    bool button_handler(lib_items::ControlEvent& event);
    std::shared_ptr<lib_pets::Character> patient() const;
};
using ReceptionPtr = std::shared_ptr<Reception>;

// The reception object of the scene while it exists (tests read it).
ReceptionPtr current();

// The treatment scene of a disease index ("" for none).
const char* treatment_scene(int disease_id);

void register_scene();

}  // namespace scene_reception
