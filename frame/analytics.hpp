// Analytics wrappers and the global error handler (members of the game's toolbox).
//
// The three analytics services are platform plug-ins that the desktop game does not have, so
// each client is an interface with one implementation that records what it was given (nothing
// goes to a network). The clients are started only where the settings ask for them (targets
// with ads). A key or secret a client is started with is never printed, logged or recorded.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.hpp"

namespace analytics {

class GoogleAnalyticsClient {
  public:
    virtual ~GoogleAnalyticsClient() = default;
    virtual void init(const std::string& app_name, const std::string& tracking_id) = 0;
    virtual void logEvent(const std::string& category, const std::string& action, const std::string& label) = 0;
    virtual void logScreenName(const std::string& name) = 0;
};

class FirebaseAnalyticsClient {
  public:
    virtual ~FirebaseAnalyticsClient() = default;
    virtual void init() = 0;
    virtual void setDebugMode(bool on) = 0;
    // params: a record of named values (texts, numbers, booleans).
    virtual void logEvent(const std::string& name, const eng::Value& params) = 0;
    virtual void logError(const std::string& text) = 0;
    virtual void setCurrentScreen(const std::string& name) = 0;
};

class GameAnalyticsClient {
  public:
    virtual ~GameAnalyticsClient() = default;
    virtual void configure(const eng::Value& options) = 0;
    virtual void init(const std::string& game_key, const std::string& secret_key, const std::string& build) = 0;
    virtual void newEvent(const std::string& category, const eng::Value& event) = 0;
};

// What the recording clients were given, in order, per client: records with "call" and the
// arguments (never a key: a start records only whether keys were given).
struct Sent {
    std::vector<eng::Value> google, firebase, gameanalytics;
    // Every call of utils::logEvent, logScreen and log as the game made it, whether or not a
    // client was started (so the simulator shows them too): {"call", the arguments, "sent"}.
    std::vector<eng::Value> logged;
};
Sent& sent();  // on the runtime: a fresh runtime has sent nothing

// The recording implementations (what the init functions load).
std::unique_ptr<GoogleAnalyticsClient> make_google_client();
std::unique_ptr<FirebaseAnalyticsClient> make_firebase_client();
std::unique_ptr<GameAnalyticsClient> make_gameanalytics_client();

// Firebase text limits: line breaks become blanks, then the text is cut to 40 bytes (keys) or
// 100 bytes (values), at a whole UTF-8 character.
std::string firebase_prep_string(std::string_view text, size_t max_bytes);
// The longest start of text of at most max_bytes that does not end inside a UTF-8 character.
std::string utf8_cut(std::string_view text, size_t max_bytes);

}  // namespace analytics

namespace utils {

// Starts the Google Analytics client (showAds, google_analytics and a tracking id needed);
// true when it was started.
bool init_google_analytics();
// Starts the Firebase client (showAds and google_firebase; outside the simulator with the
// maker's plug-ins only); true when it was started.
bool init_firebase_analytics();
// Starts the GameAnalytics client when both its keys are set (no target sets them). The
// argument names the scene manager whose scenes it reports ("composer" for the current one).
bool init_gameanalytics(std::string_view scene_manager = "");

// The started clients (null when not started): the Firebase one is the game's firebaseAnalytics.
analytics::GoogleAnalyticsClient* google_analytics();
analytics::FirebaseAnalyticsClient* firebaseAnalytics();
analytics::GameAnalyticsClient* gameanalytics();

// An analytics event: category, action (text or record of named fields) and optional label.
// False with ads off or a missing category or action; otherwise sent to every started client
// and true.
bool logEvent(const eng::Value& category, const eng::Value& action, const eng::Value& label = eng::Value());
// A screen view; false with ads off or no name.
bool logScreen(std::string_view name);
// A GameAnalytics event (needs the field event_id); category "design" by default.
bool log(const eng::Value& event, std::string_view category = "design");

// Makes sure the console exists, then puts the error handler on the engine's unhandled-error
// hook (or takes it off with remove true). Installed in every build.
void handleErrors(bool remove = false);
// The handler itself: true when the error counts as handled. Release builds handle every
// error; debug builds print it on the console and handle the first ten.
bool onError(const std::string& message, const std::string& trace);
// The error countdown: 9 at load, lowered by each handled error of a debug run.
int error_countdown();

}  // namespace utils
