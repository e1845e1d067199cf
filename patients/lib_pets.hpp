// The patients: the sixteen pets and five ailments as data, the patient character built from
// them, and the symptom props it wears (germs, infected ears, sticks, caterpillars, rash, ticks).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "frame/lib_object.hpp"
#include "patients/eyes.hpp"
#include "patients/lib_pets_gestures.hpp"
#include "patients/patient_record.hpp"
#include "patients/symptoms.hpp"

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
const std::vector<GermRow>& throat_germ_rows();    // six, from "images/throat/"
const std::vector<GermRow>& ear_germ_rows();       // two, from "images/ears/" (no splash here)
const std::vector<ImageRef>& ear_germ_splashes();  // two, picked apart from the germ's row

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

// --- Symptom props ---------------------------------------------------------------------------

// Every symptom prop carries the fields the treatment scenes pick it by: its kind (`name`), its
// key among the character's items (`idx`), its spot or position number (`id`) and, on what the
// tweezers pull out, `tool`.
class Prop : public lib_object::Object {
  public:
    std::string name;
    std::string idx;
    int id = 0;
    std::string tool;
};
using PropPtr = std::shared_ptr<Prop>;

// What the two germs share: a touch listener while they take taps, their scale, and their death:
// no more touches, the germ hidden, its movements stopped, its splash bounced and faded out.
class Germ : public Prop {
  public:
    std::optional<double> germ_scale;  // unset means 1

    void die(std::function<void()> callback = {});
    bool listening() const { return touch_listener_ != 0; }

  protected:
    virtual void stop_moving() = 0;
    virtual double splash_fade_ms() const = 0;
    eng::TouchListenerId touch_listener_ = 0;
};

class ThroatGerm : public Germ {
  public:
    struct Params {
        std::optional<int> id;                            // row 1..6; else drawn
        bool killable = false;                            // with a splash for die
        std::function<void(ThroatGerm&)> began_callback;  // only with it does the germ take touches
    };
    struct JumpOptions {
        double jump_y_min = 0, jump_y_max = 12;  // the top of the hop: an absolute y in the parent
        double time = 200;                       // ms up, and as much down
        std::function<void()> callback;
    };
    Params params;

    void create();
    void set_scale(double s = 1) override;
    void jump(bool on);
    void jump(bool on, const JumpOptions& options);
    void move(bool on);

  protected:
    void stop_moving() override {
        jump(false);
        move(false);
    }
    double splash_fade_ms() const override { return 300; }
};

class EarGerm : public Germ {
  public:
    struct Params {
        std::optional<int> id;  // row 1..2; else drawn
        bool killable = false;
        std::function<void(EarGerm&)> began_callback;
        double x_move_from = -10, x_move_to = 10, y_move_from = -10, y_move_to = 10, rotation = 0;
    };
    Params params;
    const GermRow* row = nullptr;                // the germ's row
    std::optional<double> speed, squeeze_speed;  // unset means 1
    bool keep_speed = false;

    void create();
    void set_scale(double s = 1) override;
    void run();
    void panic(bool on);
    void shake(bool on);
    void squeeze(bool on);
    void move(bool on);

  protected:
    void stop_moving() override {
        move(false);
        shake(false);
        squeeze(false);
    }
    double splash_fade_ms() const override { return 500; }
};

class InfectedEar : public Prop {
  public:
    struct Params {
        std::string kind;   // pet kind
        std::string which;  // "left" or "right"
    };
    Params params;
    const EarSide* data = nullptr;  // the ear row's entry for the side
    std::string which;
    std::optional<bool> panic_mode;

    void create();
    void infect(int n = 3);
    void germs_panic(bool on);
    void kill_germs();
};

class Stick : public Prop {
  public:
    int kind_id = 0;
    const StickRow* data = nullptr;
    std::optional<double> pinpoint_x, pinpoint_y;  // no row sets them
    eng::Value pos_data;                           // the position entry the layout put it at
    std::optional<double> pickup_rotation;

    void create();
    void pull_out();
};

class Caterpillar : public Prop {
  public:
    struct Params {
        std::optional<int> color_id;  // 1 or 2; else drawn
        std::optional<int> x_scale;   // 1 or -1; else drawn, then written back here
    };
    Params params;
    int color_id = 1;

    void create();
};

class Rash : public Prop {
  public:
    bool balmed = false;
    std::function<void(Rash&)> balmed_callback;

    void create();
    void balm(std::function<void(Rash&)> callback = {});
};

class Tick : public Prop {
  public:
    void create();
    void suck_blood(bool on);
};

std::shared_ptr<ThroatGerm> new_throat_germ(const ThroatGerm::Params& params = {});
std::shared_ptr<EarGerm> new_ear_germ(const EarGerm::Params& params = {});
// Nothing when the kind or the side is missing (or names no ear row).
std::shared_ptr<InfectedEar> new_infected_ear(const InfectedEar::Params& params);
// From a stick entry of the patient record (its t, id); nothing for a kind without rows.
std::shared_ptr<Stick> new_stick(const patients::StickEntry& params);
std::shared_ptr<Caterpillar> new_caterpillar(Caterpillar::Params& params);
std::shared_ptr<Caterpillar> new_caterpillar();
std::shared_ptr<Rash> new_rash();
std::shared_ptr<Tick> new_tick();

// --- Patient character -----------------------------------------------------------------------

// One eye of a pet: white, redness and pupil clipped by the eye's mask, outline and eyelids
// above. The right eye is the left one mirrored.
class PetEye : public lib_object::Object {
  public:
    struct Params {
        int id = 1;                 // pet index
        std::string side = "left";  // "left" or "right"
        std::weak_ptr<eng::DisplayObject> touch_target;
    };
    Params params;
    double m = 1;  // mirror factor
    bool is_blinking = false;
    std::shared_ptr<eyes::TrackingEye> pupil;

    void create();
    void swap_target(eyes::Follow mode, const eng::Obj& obj);
    void release_focus();
    void set_red(bool on);
    void heal_red();
    void open(const std::string& state = "");
    void blink();
    void destroy() override;
};

// The throat with germs in it, shown while the patient has a sore throat.
class SoreThroat : public lib_object::Object {
  public:
    std::shared_ptr<patients::PatientRecord> record;  // where the germs' kinds are kept

    void create();
    void infect(int n = 2);
    void kill_germs();
};

class Mouth : public lib_object::Object {
  public:
    std::shared_ptr<patients::PatientRecord> record;

    void create();
    void set(const std::optional<std::string>& expression);
    void heal_sore_throat();
    // The expression shown (the key of the one visible item), "" when none shows.
    std::string shown() const;
};

std::shared_ptr<PetEye> new_pet_eye(const PetEye::Params& params);
std::shared_ptr<Mouth> new_mouth(std::shared_ptr<patients::PatientRecord> record = nullptr);
std::shared_ptr<SoreThroat> new_sore_throat(std::shared_ptr<patients::PatientRecord> record = nullptr);

// The gestures and the symptom layout come as mix-ins; the character answers their hooks.
class Character : public lib_object::Object, public PetGestures, public PetSymptoms {
  public:
    std::shared_ptr<patients::PatientRecord> params;  // the patient record it was built from
    int id = 0;
    int disease_id = 0;
    const PetRow* data = nullptr;
    std::string kind;
    std::optional<std::string> mouth_expression;
    lib_object::Object& pet_object() override { return *this; }
    patients::PatientRecord& pet_record() override { return *params; }
    std::string pet_kind() const override { return kind; }
    std::optional<int> pet_disease_id() const override {
        return disease_id ? std::optional<int>(disease_id) : std::nullopt;
    }
    bool pet_head_only() const override { return params && params->head_only; }
    void pet_set_mouth(const std::string& expression, bool silent) override { set_mouth(expression, silent); }
    void pet_set_red_eyes(bool on) override { set_red_eyes(on); }
    using PetSymptoms::set_disease;
    using PetSymptoms::set_sore_throat;

    // One pet part from its catalogue definition and folder; not inserted.
    eng::Obj add_image(const ImagePart& def, const std::string& dir);
    using lib_object::Object::add_image;  // the composite object's own forms stay callable
    void create();
    void swap_eyes_target(eyes::Follow mode, const eng::Obj& obj);
    void release_eyes();
    void blink();
    void start_blinking(bool on);
    void set_eyes(const std::string& state);
    void set_mouth(const std::optional<std::string>& expression, bool silent = false);
    void set_tears(bool on);
    void set_red_eyes(bool on);
    void heal_red_eyes(const std::string& eye);
    bool check_red_eyes();
    void drop_fever(double ms);
    void heal_ear_infection(const std::string& ear);
    void heal_sore_throat();
    void init();

    std::shared_ptr<PetEye> eye(const std::string& key);
    std::shared_ptr<Mouth> mouth();
};

// The finished patient (built, initial state and symptoms on), not inserted anywhere; nothing
// when the record has no disease or names no pet of the catalogue.
std::shared_ptr<Character> new_character(std::shared_ptr<patients::PatientRecord> params);

}  // namespace lib_pets
