// The patients: the sixteen pets and five ailments as data, the patient character built from
// them, and the symptom props it wears (germs, infected ears, sticks, caterpillars, rash, ticks).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "patients/patient_record.hpp"

namespace lib_pets {

// --- Pet catalogue and disease table ---------------------------------------------------------

// One picture of a pet: file (in the row's folder), size in design units, place relative to the
// character's origin, anchor as fractions of the size, and turn in degrees.
struct ImagePart {
    std::string image;
    double width = 0, height = 0;
    double x = 0, y = 0;
    double anchor_x = 0.5, anchor_y = 0.5;
    double rotation = 0;
};

// A picture from a shared folder, only named and sized.
struct ImageRef {
    std::string image;
    double width = 0, height = 0;
};

struct PetRow {
    int id = 0;
    std::string kind;        // "cat", "dog", "monkey", "rabbit"
    std::string images_dir;  // "images/c_" + kind + "/"
    std::string name;        // "cat_1"...
    ImagePart head, head_shadow, body, tail, paw_left, paw_right, eyebrows;
    eng::Point eye_left, eye_right;
    ImageRef pupil;  // from "images/expressions/", like the eyelids
    ImageRef eyelid_half_left, eyelid_half_right, eyelid_closed_left, eyelid_closed_right;
    eng::Point mouth;  // where the mouth hangs (its top edge)
    ImagePart paw_hi5_arm, paw_hi5;
};

struct DiseaseRow {
    int id = 0;
    std::string name;
    ImageRef speech_bubble;  // from "images/reception/"
    bool red_eyes = false, fever = false, ear_infection = false, sore_throat = false;
    bool branches = false, thorns = false, ticks = false, caterpillars = false, rash = false;
};

extern const int cnt_characters;  // rows of the pet catalogue (16)
extern const int cnt_diseases;    // rows of the disease table (5)

const std::vector<PetRow>& pet_catalogue();
const std::vector<DiseaseRow>& disease_table();
// A row by its 1-based index; nullptr when there is none.
const PetRow* pet_row(int id);
const DiseaseRow* disease_row(int id);

// --- Symptom prop data -----------------------------------------------------------------------

struct GermRow {
    std::string image;
    double width = 0, height = 0;
    std::string splash;
    double splash_width = 0, splash_height = 0;
};
const std::vector<GermRow>& throat_germ_rows();  // six, from "images/throat/"
const std::vector<GermRow>& ear_germ_rows();     // two, from "images/ears/" (no splash here)
const std::vector<ImageRef>& ear_germ_splashes(); // two, picked apart from the germ's row

// Where an ear germ wanders, about the ear's origin; the box is turned by rotation degrees.
struct GermBox {
    double x_move_from = -10, x_move_to = 10;
    double y_move_from = -10, y_move_to = 10;
    double rotation = 0;
};
struct EarSide {
    std::string mask, mask_hd;
    double x = 0, y = 0;  // the ear point in the head group
};
struct EarRow {
    std::string images_dir;
    EarSide left, right;
    GermBox germs_left, germs_right;
};
// The ear row of a pet kind; nullptr for an unknown kind.
const EarRow* ears_by_kind(const std::string& kind);

struct StickRow {
    std::string kind;
    std::string image_in, image_out, image_wound;
    double width = 0, height = 0;  // of image_in and image_out
    double wound_width = 35, wound_height = 30;
    double anchor_x = 0.5, anchor_y = 0.5;
};
// The rows of a stick kind ("branch": 2, "thorn": 3); empty for any other kind.
const std::vector<StickRow>& stick_kinds(const std::string& kind);

}  // namespace lib_pets
