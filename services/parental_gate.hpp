// The parents' question in front of everything that leaves the app (privacy page, store pages,
// house-ad targets): a modal panel headed "FOR" / "PARENTS" asking for the sum of two two-digit
// numbers typed on a small keypad. Only a right answer lets the request through. With the
// setting `parental_gate` off, every request passes at once and nothing is shown.
//
// At most one panel exists; while it is open it counts in KEY_EVENT_BLOCKED and, as the top
// overlay, takes the keys itself (the back key closes it without either callback). The panel keeps nothing on disk, has
// no time limit or try limit and plays no sounds.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/random.hpp"

namespace parental_gate {

struct gate_options {
    std::function<void()> success_callback;  // the request may go through
    std::function<void()> fail_callback;     // the grown-up declined (Cancel or close)
    bool inapp_mode = false;                 // carried for callers; the question is the same
};

// Opens the panel for one request, or, with the gate switched off, runs success_callback before
// returning. While a panel is open the call is dropped with its callbacks.
void show_dialog(const gate_options& options = {});

// The switch, read from the settings the first time the gate is used in a run; later changes
// of the setting do not count.
bool parental_gate_on();
// Whether a panel is open.
bool dialog_open();
// Closes an open panel without either callback (as the back key does). No-op when none is open.
void close_dialog();

// The question: S from 15 to 99 ending in 2 or more, A with no zero digit and units below S's,
// B = S - A, so the sum needs no carry.
struct Sum {
    int a = 0, b = 0, s = 0;
};
Sum draw_sum(eng::Random& random);
// "A + B = " (the typed answer stands right after it).
std::string question_text(const Sum& sum);

// Names in the display tree, for tests and the driver: the panel's top group and its parts.
inline constexpr const char* kDialogName = "parental_gate";
inline constexpr const char* kQuestionName = "question";
inline constexpr const char* kInputName = "input_text";
inline constexpr const char* kCancelName = "cancel";
inline constexpr const char* kContinueName = "continue";
inline constexpr const char* kCloseName = "close";
// Keypad keys are groups "button_0" .. "button_9" and "button_back".

}  // namespace parental_gate
