// The symptom layout of a patient: where its infected ears, sticks, caterpillars, ticks and rash
// go. The first build of a patient draws the layout and writes it into the patient record; every
// later build (reception, treatment scene, the magnifier's head) reads it back, so the pet looks
// the same each time. What is drawn anew at every build (ear-germ counts, germ places and motions,
// a caterpillar's extra tilt) never goes into the record.
//
// Two halves: the layout (spot tables and the lists in the record; no display objects) and the
// setters that put the props on a character.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "patients/lib_pets_gestures.hpp"
#include "patients/patient_record.hpp"

namespace symptoms {

// --- Spot tables ---------------------------------------------------------------------------

// One place for a prop, in design units relative to its parent: the named group of the character
// ("head", "paw_left", "paw_right"), or the character's front layer when the group is empty or the
// character has no such group (a head-only copy). r is the turn in degrees.
struct Spot {
    double x = 0, y = 0;
    double r = 0;
    std::string group;
};

// Positions of a stick kind ("branch": 5, "thorn": 10); empty for any other kind.
const std::vector<Spot>& stick_positions(const std::string& kind);
const std::vector<Spot>& caterpillar_positions();  // 8
const std::vector<Spot>& tick_positions();         // 7, upright
const std::vector<Spot>& rash_positions();         // 13, upright
// Spot n (1-based) of a table; nullptr when the table has no such row.
const Spot* spot_at(const std::vector<Spot>& table, int n);

// --- The layout in the record --------------------------------------------------------------
//
// Each function returns the record's list, drawing it first when the record has none. A list
// already in the record is the layout as it stands: its length is the number of props whatever
// count is asked, and only a missing flip is drawn into it. A count larger than the free spots
// is cut to the spots; a negative one counts as none.

// The infected sides: one of "left" and "right" at random, and the other too with 29 chances
// in 100.
std::vector<std::string>& layout_infected_ears(patients::PatientRecord& rec);
// The sticks of kind t (count: every position of the kind when not given); nullptr for a kind
// that has no positions.
std::vector<patients::StickEntry>* layout_sticks(patients::PatientRecord& rec, const std::string& t,
                                                 std::optional<int> cnt = std::nullopt);
std::vector<patients::CaterpillarEntry>& layout_caterpillars(patients::PatientRecord& rec,
                                                             std::optional<int> n = std::nullopt);
std::vector<int>& layout_ticks(patients::PatientRecord& rec, std::optional<int> n = std::nullopt);
std::vector<int>& layout_rash(patients::PatientRecord& rec, std::optional<int> n = std::nullopt);

// Whether a record entry can be built: its spot (and kind row, colour, side) has a row. The
// setters skip the entries that cannot.
bool usable(const patients::StickEntry& e);
bool usable(const patients::CaterpillarEntry& e);
bool usable_side(const std::string& side);

}  // namespace symptoms

namespace lib_pets {

// The symptom setters of the patient character: a mix-in beside PetGestures, sharing its hooks.
// Each setter reads its list from the patient record, draws it there when it is missing, and
// puts the props on the pet: into the head or a paw group, or into the front layer (also
// where a head-only copy has no such group). Entries of a list whose spot has no row are
// skipped.
class PetSymptoms : public virtual PetHost {
  public:
    struct StickOptions {
        std::string t;                          // "branch" or "thorn"; nothing without one
        std::optional<int> cnt;                 // default: every position of the kind
        std::optional<double> pickup_rotation;  // copied to every stick
    };

    // Every symptom of the disease index, in the table's order; nothing without a row.
    void set_disease(std::optional<int> disease);
    void set_red_eyes(bool on);
    void set_fever(bool on);
    void set_ear_infection(bool on);
    void set_sore_throat(bool on);
    void set_sticks(const StickOptions& opts);
    void set_caterpillars(std::optional<int> n = std::nullopt);
    void set_ticks(std::optional<int> n = std::nullopt);
    void set_rash(std::optional<int> n = std::nullopt);

    int wounds_id = 0;  // the last dirt patch laid under a stick

    // The parent a spot's prop goes into: its group, or the front layer.
    eng::Group* spot_parent(const symptoms::Spot& spot);
};

}  // namespace lib_pets
