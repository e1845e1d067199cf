/*
 * Takes the privacy notice from the server request to the removed banner. require() fixes the
 * query values and calls init(), which sends the request unless the seen file exists and ties
 * destroy() to the hide of the current scene. The reply passes through on_config_reply() and
 * banner_params() to show_banner(), which stores the new banner in the state before create()
 * builds it. The banner ends in remove(), reached either after the fade of close() or directly
 * from destroy(). The request id, the banner and the frame listener are shared through State,
 * where zero or null means none.
 */
#include "services/lib_gdpr_notice.hpp"

#include <algorithm>

#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/native.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/stage.hpp"
#include "engine/text.hpp"
#include "engine/tween.hpp"
#include "frame/globals.hpp"
#include "frame/servers.hpp"
#include "frame/utils.hpp"
#include "lib_ads/lib_ads_v2.hpp"
#include "services/parental_gate.hpp"
#include "services/server_requests.hpp"

namespace lib_gdpr_notice {

namespace {

using eng::Value;

constexpr const char* kPath = "/get_gdpr_config.php";
constexpr double kFadeMs = 50;
constexpr double kLineStep = 13;  // 10 px of text and 3 px of spacing

void log(const std::string& m) {
    if (frame::debug_on()) eng::print("LIB_GDPR_NOTICE: " + m);
}

struct State {
    bool required = false;
    bool initialized = false;
    BannerPtr notice;
    // 0 means that no reply is awaited; on_config_reply() clears it first, whatever the reply
    // holds.
    server_requests::RequestId request = 0;
    eng::ListenerId frame_listener = 0;
    server_requests::Query query;  // store, app, bid, fv: fixed when the module loads
};
State& st() { return eng::rt().module<State>(); }

const Value& setting(std::string_view key) { return frame::kavuro_settings()[key]; }

std::string as_text(const Value& v) { return v.is_text() ? v.as_text() : v.to_string(); }

// The app's name on the maker's servers: more_games_app_id, else the end of the sku.
std::string app_name() {
    const Value& id = setting("more_games_app_id");
    if (!id.is_nil()) return as_text(id);
    const Value& sku = setting("sku");
    if (!sku.is_nil()) {
        std::string s = as_text(sku);
        size_t dot = s.rfind('.');
        // "com.maker.game" gives "game". A sku without a dot, or with the dot at its end, has no
        // last part to take and is used whole.
        return dot == std::string::npos || dot + 1 == s.size() ? s : s.substr(dot + 1);
    }
    log("ERROR: NO APP NAME");
    return "no_name";
}

void load_values() {
    State& s = st();
    const std::string bid = eng::bundle_id();
    // Any value of showAds other than true gives "1".
    const std::string fv = setting("showAds").is_true() ? "0" : "1";
    log("xxxxxxx boundle_id : " + bid);
    log("xxxxxxx full_version : " + fv);
    s.query = {{"store", as_text(setting("targetPlatform"))}, {"app", app_name()}, {"bid", bid}, {"fv", fv}};
}

// Works on a copy of the query, so an action added for one ping does not stay for the next
// address. With a null action it is the address of the configuration request.
std::string address(const char* action = nullptr) {
    server_requests::Query q = st().query;
    if (action) q.emplace_back("action", action);
    return server_requests::url(server_requests::Host::Privacy, kPath, q);
}

// init() tests only that the file exists, so writing it is what stops later requests; the record
// inside is not read back here.
void save_seen() {
    log("Save localy");
    utils::saveTable(Value::record({{"seen", true}}), kSeenFile);
}

// Clearing the id makes repeated calls harmless: destroy() calls this again after Banner::remove()
// has done so.
void stop_frame_listener() {
    State& s = st();
    if (s.frame_listener) eng::rt().events.remove(s.frame_listener);
    s.frame_listener = 0;
}

// Keeps the banner above every view opened after it, the parental gate's dialog included.
void start_frame_listener() {
    // An id overwritten here would leave its listener running with nothing able to remove it.
    stop_frame_listener();
    st().frame_listener = eng::rt().events.add("enterFrame", std::function<void(const Value&)>([](const Value&) {
                                                   if (auto n = st().notice; n && n->view) n->view->to_front();
                                               }));
}

// The action must be a non-empty string, since its first character picks the label of the log
// line.
void ping(const char* action, std::function<void(const server_requests::Reply&)> on_reply) {
    std::string a = address(action);
    log(std::string(action[0] == 'o' ? "OPEN: " : "CLOSE: ") + a);
    server_requests::get(a, std::move(on_reply));
}

void show_banner(const BannerParams& p) {
    State& s = st();
    // The old banner goes before the new one is built, because its remove() also stops the shared
    // frame listener that create() starts.
    if (s.notice) s.notice->remove();
    auto b = lib_object::new_object<Banner>();
    b->opts = p;
    s.notice = b;
    b->create();
}

}  // namespace

void on_config_reply(const server_requests::Reply& r) {
    State& s = st();
    s.request = 0;
    // destroy() clears the flag, so a reply that arrives after the scene has gone shows nothing.
    if (!s.initialized) {
        log("Not initialized on callback");
        return;
    }
    // A failed request, like a body that does not parse below, writes no seen file, so a later run
    // asks again.
    if (r.is_error) {
        log("data download error!");
        return;
    }
    log("data: " + r.body);
    bool ok = false;
    Value data = eng::parse_json(r.body, &ok);
    if (!ok) return;
    // This test has to come before banner_params(), which would accept "e" as the text of a
    // notice.
    if (data["t"].is_text() && data["t"].as_text() == "e") {
        log("Not in EU");
        save_seen();
        return;
    }
    BannerParams p;
    if (banner_params(data, p)) show_banner(p);
}

namespace {

void get_remote_data() {
    State& s = st();
    log("get_remote_data()");
    // A new request replaces the one still pending, whose id would otherwise be lost.
    if (s.request) server_requests::cancel(s.request);
    std::string a = address();
    log("URL: " + a);
    s.request = server_requests::get(a, on_config_reply);
}

}  // namespace

std::vector<std::string>& my_split(std::string_view text, std::string_view pattern, std::vector<std::string>& list) {
    // An empty pattern would be found at every position without moving `from` forward, and the
    // loop would not end. The whole text becomes one piece instead.
    if (pattern.empty()) {
        list.emplace_back(text);
        return list;
    }
    size_t from = 0;
    for (;;) {
        size_t at = text.find(pattern, from);
        if (at == std::string_view::npos) {
            list.emplace_back(text.substr(from));
            return list;
        }
        // "a--b-" split at "-" gives "a", "", "b" and, after the last match, a final "".
        list.emplace_back(text.substr(from, at - from));
        from = at + pattern.size();
    }
}

std::string default_privacy_url() { return servers::page_url("/privacy-policy.shtml"); }

bool banner_params(const Value& reply, BannerParams& out) {
    // A reply without a text is not a notice: nothing is shown and nothing written, so the
    // question is asked again next run.
    if (!reply.is_record() || !reply["t"].is_text()) return false;
    // Starts from the defaults, so nothing of an earlier reply survives in `out`. When the
    // function returns false, `out` is left untouched.
    out = {};
    out.text = reply["t"].as_text();
    out.close_time = reply["ttc"].as_number(0);
    out.y_offset = reply["y"].as_number(0);
    // Privacy pages always open over https; anything else the server sends gives our own page.
    const Value& pp = reply["pp"];
    // rfind() with position 0 can match only at the start, so this is a prefix test: the scheme
    // further inside the text does not count.
    out.privacy_url = pp.is_text() && pp.as_text().rfind("https://", 0) == 0 ? pp.as_text() : default_privacy_url();
    out.notify = reply["n"].as_number(0) > 0;
    return true;
}

void privacy_confirm_alert(const std::string& page) {
    eng::show_alert("Confirm", "Would you like to visit our Privacy Policy webpage?", {"No", "Yes"},
                    [page](const Value& e) {
                        // Buttons count from 1, so 2 is "Yes"; "No" and any action other than a
                        // click do nothing.
                        if (e["action"].as_text() == "clicked" && e["index"].as_int() == 2) eng::open_url(page);
                    });
}

void Banner::create() {
    if (frame::globals().lib_ads_loaded) lib_ads::hide_banner();
    start_frame_listener();

    std::vector<std::string> lines;
    // The pattern is a backslash followed by the letter n, two characters as the server writes
    // them, not a line feed.
    my_split(opts.text, "\\n", lines);
    if (lines.size() > kMaxLines) lines.resize(kMaxLines);
    // The split gives at least one piece, so n is 1 or more. One line makes h = 13 + 10 = 23 and
    // base = 10 + 3 = 13; two lines make h = 36 and leave base at 10.
    const double n = double(lines.size());
    const double h = kLineStep * n + 10;
    const double base = h < 26 ? 10 + (26 - h) : 10;

    const auto& stg = eng::stage();
    const auto& m = stg.metrics();
    const double w = m.actual_w;
    const double top_inset = setting("orientation").as_text() == "landscape" ? 0 : utils::get_safe_offset("portrait");
    // The strip lies wholly on the visible screen, whatever offset the server asks for.
    double top = stg.screen_origin_y() + opts.y_offset + top_inset;
    // The inner max() keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With the origin at 0, a visible height of 480 and h = 36, top ends between 0 and
    // 444; a strip taller than the screen starts at its top.
    top =
        std::clamp(top, stg.screen_origin_y(), std::max(stg.screen_origin_y(), stg.screen_origin_y() + m.actual_h - h));

    view->name = kBannerName;
    // The view's origin is the middle of the strip, so the positions of the children run from -w/2
    // to w/2 and from -h/2 to h/2.
    view->x = stg.screen_origin_x() + w / 2;
    view->y = top + h / 2;
    view->alpha = 0;
    view->to_front();

    // The callbacks hold the banner weakly, so a listener, tween or timer does not keep it alive
    // and each one checks that it still exists.
    std::weak_ptr<Banner> weak = handle<Banner>();
    auto strip = eng::new_rect(0, 0, w, h, view.get());
    strip->fill = {0, 0, 0, 0.6f};
    strip->add_touch_listener([weak](eng::TouchEvent& e) {
        auto b = weak.lock();
        if (b && !b->destroyed() && e.phase == eng::TouchPhase::Ended && !b->clicked) {
            parental_gate::gate_options o;
            // The page is copied out of the banner, which may have closed by the time the gate is
            // passed.
            std::string page = b->opts.privacy_url;
            o.success_callback = [page] { privacy_confirm_alert(page); };
            parental_gate::show_dialog(o);
        }
        return true;  // the strip swallows every touch
    });
    items[kStripName] = strip;

    for (size_t i = 0; i < lines.size(); ++i) {
        // A single line gets 6.5 - 6.5 = 0, the middle of the strip; two lines get -8 and 5.
        const double y = base / 2 + (double(i) - n / 2) * kLineStep;
        auto t = eng::new_text(lines[i], 0, y, eng::kSystemFontBold, 10, 0, "center", view.get());
        t->fill = {1, 1, 1, 1};
        items["line_" + std::to_string(i + 1)] = t;
    }
    double widest = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto* it = items.find("line_" + std::to_string(i + 1))) widest = std::max(widest, it->display()->width());
    if (widest > w - 30) {
        // One factor for all lines keeps their sizes equal. With w = 320 and a widest line of 400
        // it is 290 / 400 = 0.725.
        const double f = (w - 30) / widest;
        for (size_t i = 0; i < lines.size(); ++i)
            if (auto* it = items.find("line_" + std::to_string(i + 1))) {
                it->display()->xScale = f;
                it->display()->yScale = f;
            }
    }

    // The close button: a touch area of the picture's size under the picture.
    auto button = add_group(kCloseName);
    // The middle of the 25 px button sits 13 px in from the right and top edges, moved further
    // left by the safe offset.
    button->x = w / 2 - 13 - utils::get_safe_offset();
    button->y = -h / 2 + 13;
    auto area = eng::new_rect(0, 0, 25, 25, button.get());
    // The area is not drawn, and isHitTestable lets it take touches all the same.
    area->isVisible = false;
    area->isHitTestable = true;
    utils::picture(kCloseImage, 25, 25, button.get());
    button->add_touch_listener([weak](eng::TouchEvent& e) {
        auto b = weak.lock();
        if (b && !b->destroyed() && e.phase == eng::TouchPhase::Began && !b->clicked) {
            // Set at the first press, so further presses during the fade are ignored.
            b->clicked = true;
            b->close();
        }
        return true;
    });

    // The seen file waits for the end of the fade-in. close() cancels this transition, so a banner
    // closed earlier leaves no file; nor does an open ping answered with an error.
    transition() = eng::tween::to(view, {{"alpha", 1}}, kFadeMs, 0, "inSine", [weak] {
        auto b = weak.lock();
        if (!b || b->destroyed()) return;
        if (b->opts.notify) {
            ping("open", [](const server_requests::Reply& r) {
                if (!r.is_error) save_seen();
            });
        } else {
            save_seen();
        }
    });
    // The time runs from the creation of the banner, so the 50 ms of the fade-in are part of it.
    if (opts.close_time > 0)
        timer() = eng::rt().timers.after(opts.close_time, [weak] {
            if (auto b = weak.lock()) b->close();
        });
}

void Banner::close() {
    if (closing || removed_ || destroyed()) return;
    closing = true;
    cancel_timer();
    // A fade-in still running would work on the same alpha as the fade-out below.
    cancel_transition();
    std::weak_ptr<Banner> weak = handle<Banner>();
    transition() = eng::tween::to(view, {{"alpha", 0}}, kFadeMs, 0, "outSine", [weak] {
        if (auto b = weak.lock()) b->remove();
    });
}

void Banner::remove() {
    if (removed_) return;
    // Set before anything else, so the ad banner comes back and the close ping goes out once,
    // however many paths lead here.
    removed_ = true;
    // Holds the banner alive to the end of this function, since resetting the state's pointer may
    // drop the last other reference.
    auto self = handle<Banner>();
    stop_frame_listener();
    if (frame::globals().lib_ads_loaded) {
        lib_ads::state().keep_banner_hidden = false;
        lib_ads::show_banner();
    }
    if (opts.notify) ping("close", [](const server_requests::Reply&) {});
    if (st().notice == self) st().notice.reset();
    destroy();
}

void require() {
    State& s = st();
    if (s.required) return;
    s.required = true;
    load_values();
    init();
}

void init() {
    State& s = st();
    log("init()");
    // Must be set before the request goes out, because on_config_reply() drops replies while it is
    // false.
    s.initialized = true;
    if (!utils::fileExists(kSeenFile)) get_remote_data();
    auto& scenes = eng::scenes();
    eng::ScenePtr scene = scenes.get(scenes.current_name());
    if (!scene) {
        log("ERROR NO SCENE");
        return;
    }
    // Hooked even when the seen file exists and no request was sent.
    scene->on_hide_will([] { destroy(); });
}

void destroy() {
    State& s = st();
    log("destroy()");
    s.initialized = false;
    if (s.request) server_requests::cancel(s.request);
    s.request = 0;
    // The banner goes at once, without the fade of close(), because the scene is leaving. The
    // local copy keeps it valid while remove() clears the state's pointer.
    if (auto n = s.notice) n->remove();
    s.notice.reset();
    stop_frame_listener();
}

BannerPtr notice() { return st().notice; }
bool initialized() { return st().initialized; }

}  // namespace lib_gdpr_notice
