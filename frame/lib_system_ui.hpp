// Keeps Android in sticky immersive mode: at start, after every answered alert and after every
// resume, on Android from the setting lib_system_ui_min_api (19; 29 when unset). Elsewhere it
// does nothing.
#pragma once

namespace lib_system_ui {

void load();
// The state the module noted when it loaded.
struct State {
    bool is_android = false;
    int api = 0;
    int min_api = 29;
    bool installed = false;
};
const State& state();

}  // namespace lib_system_ui
