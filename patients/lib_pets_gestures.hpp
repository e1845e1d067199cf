// What the patient does besides looking: the head shake that says no, the tail wag that says
// thank you, idle paw and tail movements, the high five that ends a treatment, chewing, and the
// speech bubble that shows its ailment as a picture.
//
// The gestures are a mix-in of the patient character: the character derives from PetGestures and
// answers the few hooks of PetHost (its composite object, its record, its mouth...). Everything
// the gestures start lives in the character's slots (its timers, the "transition" tween slot of
// the moving parts, the bubble's own slots), so destroying the character stops all of it.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.hpp"
#include "frame/lib_object.hpp"
#include "patients/patient_record.hpp"

namespace lib_pets {

// What a patient character gives the mix-ins that add its gestures and its symptoms.
class PetHost {
  public:
    virtual ~PetHost() = default;
    // The character's composite object (layers back/front/overlay, groups head/paw_left/
    // paw_right, items tail, head_shadow, paw_hi5, paw_hi5_arm, mouth, eye_left, eye_right).
    virtual lib_object::Object& pet_object() = 0;
    // The patient record the character was built from; the symptom layout is written into it.
    virtual patients::PatientRecord& pet_record() = 0;
    virtual std::string pet_kind() const = 0;  // "cat", "dog", "monkey", "rabbit"
    virtual std::optional<int> pet_disease_id() const = 0;
    virtual bool pet_head_only() const = 0;
    // The character's set_mouth(expression, silent).
    virtual void pet_set_mouth(const std::string& expression, bool silent) = 0;
    // Both eyes' red overlay shown at alpha 1, or hidden.
    virtual void pet_set_red_eyes(bool on) = 0;
};

// The speech bubble: the ailment's picture above the pet's head, popping in and gone again.
// Hidden when made; its pending pop waits in its timer slot, the pop itself in "transition".
class SpeechBubble : public lib_object::Object {
  public:
    int disease = 0;
    // flag true: pop after delay ms (200 when not given), rest 1500 ms, vanish. Dropped while the
    // bubble shows; a request during the wait starts the wait again. flag false: hide at once.
    void show(bool flag = false, std::optional<double> delay = std::nullopt);
    bool shown() const { return view && view->isVisible; }
};

// The bubble of a disease index; nullptr for an index without a row.
std::shared_ptr<SpeechBubble> new_speech_bubble(std::optional<int> disease);

// Shake measures: angle in degrees, loop time in ms, loops when not given.
struct ShakeMeasure {
    double angle;
    double loop_ms;
    int loops;
};
inline constexpr ShakeMeasure kHeadShake{3, 500, 2};
inline constexpr ShakeMeasure kTailWag{3, 250, 2};
inline constexpr ShakeMeasure kPawShake{1, 500, 1};

// Idle intervals (ms, both ends included).
inline constexpr int kTailIdleMin = 4000, kTailIdleMax = 7000;
inline constexpr int kPawIdleMin = 3000, kPawIdleMax = 5000;

class PetGestures : public virtual PetHost {
  public:
    // One shake each. A shake asked while the same one runs is dropped with its callback; any
    // shake asked of a head-only copy does nothing. side: "left" or "right", else either.
    void shake_head(std::optional<int> loops = std::nullopt, std::function<void()> callback = {});
    void shake_tail(std::optional<int> loops = std::nullopt, std::function<void()> callback = {});
    void shake_paw(std::optional<int> loops = std::nullopt, const std::string& side = "",
                   std::function<void()> callback = {});
    // Idle movements on their timers ("shaking_tail", "shaking_paws"), on exactly when on is true.
    void start_shaking_tail(bool on);
    void start_shaking_paws(bool on);

    // The raised paw shown (with one of the high-five calls) or taken back.
    void hi5(bool on);
    // Offers the high five: the paw pulses until tapped; the tap plays "hi5", wags the tail and,
    // after the paw's own bounce, takes the paw back and calls callback once.
    void give_hi5(std::function<void()> callback = {});
    // Calls back at once; the pet's look stays as it is.
    void be_sad(std::function<void()> callback = {});
    // Five chews of 300 ms, then callback; on false stops at once without it.
    void eat(bool on, std::function<void()> callback = {});
    // Pops the speech bubble after delay ms (200 when not given).
    void show_dialog(std::optional<double> delay = std::nullopt);
    // mute(false): every new touch on the pet pops the bubble; any other value ends that.
    void mute(std::optional<bool> flag = std::nullopt);

    std::optional<int> eat_cnt;  // chews still to come while a chewing runs

    // For tests and owners: whether the moving part of a gesture is shaking now.
    bool head_shaking();
    bool tail_shaking();
    bool paw_shaking(const std::string& side);
    bool muted() const { return mute_listener_ == 0; }
    bool offering_hi5() const { return hi5_listener_ != 0; }

  private:
    eng::Obj part(const std::string& name, bool group);
    std::weak_ptr<lib_object::Object> weak_pet();
    void stop_listening_hi5();
    eng::TouchListenerId mute_listener_ = 0;
    eng::TouchListenerId hi5_listener_ = 0;
    std::weak_ptr<eng::DisplayObject> hi5_paw_;
};

// A shake of one object in its "transition" slot: installed the first time, later calls replace
// its loops and callback while it rests; dropped (callback and all) while it runs. Answers
// whether the shake started.
bool shake_part(const eng::Obj& obj, const ShakeMeasure& m, std::optional<int> loops, std::function<void()> callback);
bool part_shaking(const eng::Obj& obj);

}  // namespace lib_pets
