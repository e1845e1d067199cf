// The cross-promotion of the maker's other apps: a more-games button on the title (shown only
// while the remote configuration's `more_kavuro_games` is true, with a badge while new apps
// wait) opens a full-screen panel with a scrolling grid of the apps' icons; a tap on one goes
// through the parental gate to the app's store page.
//
// Data side (lib_crosspromo_v3.cpp). The list comes from the web host's
// "/cooking_games/list.php" and is kept in "crosspromo_v3.json" (a record "1", "2", ... with
// "from_web"), its version and time in "crosspromo_v3_version_local.json"; it is asked for again
// once a day (at most 20 times a run), when icons are missing or when no list is kept. Apps
// missing from the previous list get `new` (the event `new_crosspromo_apps` with `status` true);
// the panel clears the marks once it has shown them (status false). The icons of the screen's
// density are fetched one at a time, in list order, from the address with "/icons/" turned into
// "/new_icons/", into "crosspromo_icons/" of the documents folder under their sanitised file
// names. While a panel waits, a check timer ticks every 500 ms: once every icon is there the grid
// is built; at the 20th tick the target's built-in list ("cross_v3/crosspromo_v3_<target>.json",
// icons from the resources) is shown instead.
//
// Everything from a reply is outside input: a name that sanitises to nothing gets no download,
// counts as present and shows no image; `games` that is not a list of records counts as no
// games; a `url_store` that is not text counts as missing; a density address that is missing
// falls back to `url_icon`. A download that fails, is refused or is cut short keeps no file and
// ends the chain. A tap opens the address stored on the tapped cell.
//
// View side (lib_crosspromo_v3_panel.cpp): the panel and the button. All state lives on the
// runtime.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/timers.hpp"
#include "engine/value.hpp"
#include "engine/widgets.hpp"
#include "frame/globals.hpp"
#include "frame/lib_object.hpp"

namespace lib_crosspromo_v3 {

inline constexpr const char* lib_version = "v3";
inline constexpr const char* kResDir = "cross_v3/";
inline constexpr const char* kListFile = "crosspromo_v3.json";
inline constexpr const char* kVersionFile = "crosspromo_v3_version_local.json";
inline constexpr const char* kIconDir = "crosspromo_icons";  // in the documents folder
inline constexpr const char* kListPath = "/cooking_games/list.php";
inline constexpr double kCheckMs = 500;
inline constexpr int kCheckTicks = 20;
inline constexpr long long kRefreshAge = 86400;  // s
inline constexpr int kMaxRefreshes = 20;
inline constexpr const char* kPanelName = "crosspromo_panel";
inline constexpr const char* kButtonName = "crosspromo";
inline constexpr const char* kScrollName = "icons_menu";

// A list of game entries (records) and whether it came from the server.
struct GameList {
    std::vector<eng::Value> games;
    bool from_web = false;
};

// The grid's measures, worked out when the module loads.
struct Metrics {
    int columns = 4;
    double usable_w = 0;  // A
    double column_w = 0, row_h = 0, icon_scale = 1, column_step = 0, row_step = 0, x0 = 0, y0 = 0;
};

class Panel;
class Button;

struct CheckTimer {
    eng::TimerId id = 0;
    std::weak_ptr<Panel> obj;  // the panel it serves; empty for the button's prefetch
    bool serves_panel() const { return !obj.expired(); }
};

struct State {
    bool loaded = false;
    std::string density;                           // the global suffix when the module loaded
    std::optional<GameList> data;                  // the list of the last reply of this run
    std::optional<CheckTimer> downloadCheckTimer;  // the running check timer
    GameList current;                              // what the grid is built from
    int ticks = 0, refreshes = 0;
    bool prefetch = false;  // the button's request is out: its list downloads no icons
    uint64_t download = 0;  // the icon download in flight (one at a time)
    Metrics metrics;
    std::shared_ptr<Panel> crosspromo_obj;  // the open panel
};
State& state();

// --- Module --------------------------------------------------------------------------------------

// The menu's load of the module (once a run; later calls do nothing): runs init.
void require();
bool loaded();
// Works out the grid's measures for the screen as it is now.
void init();
Metrics grid_metrics();
// Destroys the open panel, if any, and stops the check timer.
void destroy();

// --- Data side -----------------------------------------------------------------------------------

// The icon address of an entry for the module's density (`url_icon_xhd` for "-xhd",
// `url_icon_hd` for "-hd", else `url_icon`; a missing one falls back to `url_icon`); none
// when it has none that is text.
std::optional<std::string> icon_address(const eng::Value& entry);
// The file of an address in the icon folder ("crosspromo_icons/cooking.png"); none when its
// name sanitises to nothing.
std::optional<std::string> icon_file(std::string_view address);
// The address an icon is fetched from: the request scheme, "/icons/" turned into "/new_icons/".
std::string icon_download_url(std::string_view address);
// The store address of an entry ("https://" + url_store), none when url_store is not text.
std::optional<std::string> store_url(const eng::Value& entry);
// The entries of a reply's or a file's `games`: only records count.
std::vector<eng::Value> games_of(const eng::Value& games);

void save_version(const eng::Value& version);
eng::Value get_version();
void request_list();
void on_list_reply(bool is_error, int status, const std::string& body);
void store_list(const GameList& list);
GameList load_list();
void download_next_icon();
bool all_icons_present();
// The load step for an open panel, or for the button's prefetch (panel null, prefetch true).
void load_crosspromo(const std::shared_ptr<Panel>& panel, bool prefetch = false);
void askForDownload(int mode, const std::shared_ptr<Panel>& panel, bool prefetch = false);
void stop_check_timer();
void check_tick();
// The target's built-in list, none when the target ships none.
std::optional<GameList> fallback_list();

// --- View side -----------------------------------------------------------------------------------

class Panel : public lib_object::Object {
  public:
    bool enabled = false;
    bool game_selected = false;
    std::shared_ptr<eng::ScrollView> scroll;  // "crosspromo_group"

    void create();
    void generate();
    // Builds the grid from the current list, the icons from the documents' icon folder or,
    // with resources true, from the resources' "cross_v3/".
    void create_cross_slider(bool resources = false);
    bool key(const eng::KeyEvent& event);
    void close();  // the fade out and destroy (the close button's end, the back key)

  private:
    // What a cell keeps of its entry when it is built, so a tap opens that app's page even after
    // the list has changed.
    struct Cell {
        size_t index = 0;  // crosspromo_index
        std::string app_name;
        std::optional<std::string> store;
        double scale = 1;
    };
    std::map<std::string, Cell> cells_;
    bool closing_ = false;
    frame::OverlayHold overlay_;
    bool cell_touch(const std::string& cell, eng::TouchEvent& e);
    bool on_close_touch(eng::TouchEvent& e);
    void open_store_page(const std::optional<std::string>& url);
    static void closing(lib_object::Object& o);
};
using PanelPtr = std::shared_ptr<Panel>;

class Button : public lib_object::Object {
  public:
    bool enabled = false;
    bool mini = false;

    void create();
    bool touch(eng::TouchEvent& e);
    // Without an event (from create): visible exactly when the setting is true.
    void remote_config_event(bool from_event);
    void new_crosspromo_apps(const eng::Value& event);

  private:
    eng::ListenerId rc_listener_ = 0, apps_listener_ = 0;
    static void closing(lib_object::Object& o);
};
using ButtonPtr = std::shared_ptr<Button>;

struct ButtonOptions {
    bool mini = false;
};
ButtonPtr new_crosspromo_button(const ButtonOptions& options = {});
PanelPtr new_crosspromo();

}  // namespace lib_crosspromo_v3
