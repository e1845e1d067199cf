// The patient record: who the patient is, how it looks when it arrives and the symptom layout
// its first build drew. The reception keeps one in game_data; every build of the same patient
// (reception, treatment scene, the magnifier's head) reads and completes the same record, so all
// of them show the same pet with its symptoms in the same places.
//
// A layout list that is absent means "not drawn yet"; an empty list is a layout of no props.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"

namespace patients {

// One stick of a fall patient (a branch or a thorn leaf).
struct StickEntry {
    int pos_id = 0;              // position number among the kind's stick positions
    int id = 0;                  // stick kind row (1..2 branches, 1..3 thorns)
    std::string t;               // "branch" or "thorn"
    std::optional<int> x_scale;  // 1 or -1 once drawn
    bool operator==(const StickEntry&) const = default;
};

// One caterpillar of a fall patient.
struct CaterpillarEntry {
    int id = 0;                  // caterpillar spot 1..8
    int color_id = 0;            // 1 or 2
    std::optional<int> x_scale;  // 1 or -1 once drawn
    bool operator==(const CaterpillarEntry&) const = default;
};

struct PatientRecord {
    std::optional<int> id;          // pet index 1..16; absent: a random pet for this build
    std::optional<int> disease_id;  // disease index 1..5; a character needs one
    bool head_only = false;         // the magnifier's copy: head, eyes and mouth only

    // The object whose touches the pupils follow; set only while a character is being built.
    // Empty: the pupils follow touches nothing on the screen claimed.
    std::weak_ptr<eng::DisplayObject> eyes_target;

    // Start expression.
    bool blinking = false;
    std::optional<std::string> eyes;   // "half", "closed", else open
    std::optional<std::string> mouth;  // "sad", "normal", "happy", "opened", "throat", "sore_throat"
    bool tears = false;

    // Symptom layout, written by the first build.
    std::optional<std::vector<std::string>> infected_ears;  // "left" / "right", in the order drawn
    std::optional<std::vector<int>> throat_germs;           // throat-germ kinds 1..6
    std::optional<std::vector<StickEntry>> branch;
    std::optional<std::vector<StickEntry>> thorn;
    std::optional<std::vector<int>> rash;   // rash spots 1..13
    std::optional<std::vector<int>> ticks;  // tick spots 1..7
    std::optional<std::vector<CaterpillarEntry>> caterpillars;

    // The stick list of a kind ("branch" or "thorn"); nullptr for any other kind.
    std::optional<std::vector<StickEntry>>* sticks(const std::string& kind) {
        if (kind == "branch") return &branch;
        if (kind == "thorn") return &thorn;
        return nullptr;
    }
};

}  // namespace patients
