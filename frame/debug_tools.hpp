// Developers' tools of the toolbox that release builds never show: the placeholder ad banner,
// the coordinate tool, the loading text, memory and frame-rate read-outs, a layout grid, a
// screenshot strip and two time functions.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/display.hpp"
#include "engine/text.hpp"

namespace utils {

// --- Placeholder ad banner ---------------------------------------------------------------------
// Removes the banner, then shows a new one at the top of the screen when the settings
// simulateAds and showAds are both on: a black bar as wide as the screen (black) or the banner
// picture, 50 high. A given listener receives the banner's touches.
void simulateAds(eng::TouchListener touch_listener = {}, bool black = false);
void removeSimulateAds();
eng::Obj ad();  // the banner while shown

// --- Coordinate tool ---------------------------------------------------------------------------
// Debug builds only: makes obj draggable and shows its id and position; false in release.
bool show_coords(const eng::Obj& obj);
struct CoordTexts {
    std::shared_ptr<eng::TextObject> coord_name, coord_x, coord_y;
};
const CoordTexts& coords();

// --- Loading text --------------------------------------------------------------------------
// Removes the loading text, and with show shows "Loading..." centred; the back key does
// nothing while it is on the screen.
void show_loading(bool show);
eng::Obj loading_img();

// --- Memory and frame rate -----------------------------------------------------------------
std::string memUsage(std::optional<std::string> prefix = std::nullopt);
void monitorMem(bool stop = false);
void displayMemUsage(bool remove = false);

// --- Grid, screenshots, time ---------------------------------------------------------------
void grid(double dx = 20, double dy = 20);
// mode 1 the screen (default), 2 the current scene's view, 3 the whole stage.
eng::Obj screenshotButton(int mode = 1);
// How a capture is made: (full path, mode) -> saved. The default draws the stage offscreen.
void set_screenshot_function(std::function<bool(const std::string&, int)> fn);
bool testNetworkConnection();
std::string formatTime(long long seconds);
long long get_timezone();

}  // namespace utils
