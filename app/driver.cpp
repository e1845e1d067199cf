/*
 * Reads commands line by line, plays them against the running game and answers each with one line
 * of JSON. execute splits a line into words, checks them before acting and fills one answer Value,
 * which goes through printable and to_json at the end. Time moves when a command advances the
 * runtime: wait, tap and drag do so, while touch alone doesn't. run loops over a stream until quit
 * or the end of input, and run_headless sets the runtime up before that and resets it afterwards.
 */
#include "app/driver.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <iostream>
#include <sstream>

#include "app/game.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace app {

using eng::Value;

// The shared fields are set here and the kind's own by describe. An object with empty bounds gets
// no "bounds" key, and "children" appears for groups alone, when asked for.
Value describe_tree(const eng::DisplayObject& o, bool with_children) {
    Value v = Value::record();
    v.set("name", o.name);
    v.set("kind", o.kind_name());
    o.describe(v);
    v.set("visible", o.isVisible);
    v.set("alpha", o.alpha);
    eng::Bounds b = o.content_bounds();
    if (!b.empty) v.set("bounds", Value::list({b.xMin, b.yMin, b.xMax, b.yMax}));
    if (with_children && o.is_group()) {
        Value kids = Value::list();
        for (const auto& c : static_cast<const eng::Group&>(o).children()) kids.push(describe_tree(*c));
        v.set("children", kids);
    }
    return v;
}

namespace {

// Goes depth first, parent before children, and keeps searching below a match, so nested objects
// of the same name are all listed. The path grows by one name a level: a child b of a gets "a/b".
void find_all(const eng::DisplayObject& o, const std::string& name, const std::string& path, Value& out) {
    std::string here = path.empty() ? o.name : path + "/" + o.name;
    if (o.name == name) {
        Value r = Value::record();
        r.set("path", here);
        eng::Bounds b = o.content_bounds();
        r.set("bounds", b.empty ? Value() : Value::list({b.xMin, b.yMin, b.xMax, b.yMax}));
        r.set("visible", o.isVisible);
        Value d = Value::record();
        o.describe(d);
        if (d.has("text")) r.set("text", d.get("text"));
        out.push(r);
    }
    if (o.is_group())
        for (const auto& c : static_cast<const eng::Group&>(o).children()) find_all(*c, name, here, out);
}

// A finite number: "nan" and "inf" are words strtod reads, and a NaN passes every range check.
bool to_num(const std::string& s, double& out) {
    // strtod must use up the whole word, so "12x" fails, and "1e999" overflows to infinity and
    // fails too. out is written even on failure, so use it only after true.
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0 && std::isfinite(out);
}

// Bounds of the commands' numbers: far beyond any play, short of a run that never ends.
constexpr double kMaxWaitMs = 36e6;                    // ten hours of frames
constexpr double kMaxDragMs = 60e3;                    // a finger held for a minute
constexpr double kMaxCoordinate = 1e6;                 // content units, far outside any screen
constexpr long long kMaxWallSeconds = 253402300799LL;  // the last second of the year 9999

// Every answer is one line of valid JSON, even when it echoes what the game or the script
// wrote: bytes that are not UTF-8 become U+FFFD.
std::string valid_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        // The mask strips the length bits from the lead byte, and each continuation byte adds six
        // bits: C3 A9 gives 3, then 3 * 64 + 41 = 233. The value is needed to find overlong forms
        // such as C0 80, whose 0 would fit in one byte.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        // No overlong forms, no surrogates, nothing beyond U+10FFFF.
        if (ok && len > 1)
            ok = !(len == 2 && cp < 0x80) && !(len == 3 && cp < 0x800) && !(len == 4 && cp < 0x10000) &&
                 !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // One byte is skipped, not the claimed length, so good text after a broken sequence is
            // kept: E2 82 41 becomes two U+FFFD and an A.
            ++i;
        }
    }
    return out;
}

// Rebuilds lists and records down to their texts, keys included, and returns other values
// unchanged.
Value printable(const Value& v) {
    if (v.is_text()) return valid_utf8(v.as_text());
    if (v.is_list()) {
        Value out = Value::list();
        for (const auto& e : v.items()) out.push(printable(e));
        return out;
    }
    if (v.is_record()) {
        Value out = Value::record();
        for (const auto& [k, f] : v.fields()) out.set(valid_utf8(k), printable(f));
        return out;
    }
    return v;
}

}  // namespace

Driver::Driver(std::unique_ptr<eng::Screen> screen) : screen_(std::move(screen)) {}

void Driver::touch_at(eng::TouchPhase phase, double x, double y) { eng::stage().touch(phase, x, y); }

// An empty result means a blank or comment line, which gets no answer. quit is set by its own
// command and otherwise left alone, and the ok record made first stands for commands that set
// nothing else.
std::string Driver::execute(const std::string& raw, bool& quit) {
    std::string line = raw;
    if (auto hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
    std::istringstream ss(line);
    std::vector<std::string> w;
    for (std::string t; ss >> t;) w.push_back(t);
    if (w.empty()) return "";
    const std::string& cmd = w[0];
    auto& rt = eng::rt();
    // Demands exactly count numbers from word from onwards, so extra words are errors. Results
    // start at n[0]: for touch, nums(2, 2, n) puts words 2 and 3 into n[0] and n[1].
    auto nums = [&](size_t from, size_t count, std::vector<double>& out) {
        if (w.size() != from + count) return false;
        for (size_t i = from; i < from + count; ++i) {
            double d;
            if (!to_num(w[i], d)) return false;
            out.push_back(d);
        }
        return true;
    };
    Value ans = Value::record({{"ok", true}});
    std::vector<double> n;
    auto on_screen = [&](size_t from, size_t count) {
        // Indexes n, not the words, so it must run after nums has succeeded; the || in the callers
        // sees to that.
        for (size_t i = from; i < from + count; ++i)
            if (std::fabs(n[i]) > kMaxCoordinate) return false;
        return true;
    };
    if (cmd == "wait") {
        if (!nums(1, 1, n) || n[0] < 0 || n[0] > kMaxWaitMs)
            ans = answer_error("usage: wait MS (0 to 36000000)");
        else
            rt.advance(n[0]);
    } else if (cmd == "clock") {
        // The wall clock stays within the years 1970 to 9999, whatever the script asks.
        const double to = nums(1, 1, n) ? double(rt.wall_seconds()) + std::trunc(n[0]) : -1;
        // Bad words give -1 and fail the same test as a move to before 1970. With the clock at
        // 100, "clock -101" gives -1 and is refused; fractions are cut towards zero, so -100.9
        // moves by -100 and is allowed.
        if (to < 0 || to > double(kMaxWallSeconds))
            ans = answer_error("usage: clock SECONDS (the clock stays between 1970 and 9999)");
        else
            rt.move_wall_clock((long long)std::trunc(n[0]));
    } else if (cmd == "system") {
        static const std::map<std::string, std::string> types = {
            {"suspend", "applicationSuspend"}, {"resume", "applicationResume"}, {"exit", "applicationExit"}};
        auto it = w.size() == 2 ? types.find(w[1]) : types.end();
        if (it == types.end())
            ans = answer_error("usage: system suspend|resume|exit");
        else
            rt.guarded([&] { rt.events.system(it->second); });
    } else if (cmd == "touch") {
        std::optional<eng::TouchPhase> phase;
        if (w.size() == 4) phase = eng::touch_phase_from_name(w[1]);
        if (!phase || !nums(2, 2, n) || !on_screen(0, 2))
            ans = answer_error("usage: touch PHASE X Y");
        else
            touch_at(*phase, n[0], n[1]);
    } else if (cmd == "tap") {
        if (!nums(1, 2, n) || !on_screen(0, 2))
            ans = answer_error("usage: tap X Y");
        else {
            touch_at(eng::TouchPhase::Began, n[0], n[1]);
            // Time runs between press and release, so the game sees the finger held for 50 ms.
            rt.advance(50);
            touch_at(eng::TouchPhase::Ended, n[0], n[1]);
        }
    } else if (cmd == "drag") {
        if (!nums(1, 5, n) || !on_screen(0, 4) || n[4] < 0 || n[4] > kMaxDragMs)
            ans = answer_error("usage: drag X1 Y1 X2 Y2 MS (0 to 60000)");
        else {
            touch_at(eng::TouchPhase::Began, n[0], n[1]);
            double total = n[4], t = 0;
            while (t < total) {
                // The last step is cut to what is left, so the drag takes MS in total and its
                // final move lands on X2 Y2. The position follows the time: halfway through MS the
                // finger is halfway along. With MS at 0 the loop is skipped and the press is
                // followed by the release.
                double step = std::min(eng::Runtime::kFrameMs, total - t);
                rt.advance(step);
                t += step;
                double f = total > 0 ? t / total : 1;
                touch_at(eng::TouchPhase::Moved, n[0] + (n[2] - n[0]) * f, n[1] + (n[3] - n[1]) * f);
            }
            touch_at(eng::TouchPhase::Ended, n[2], n[3]);
        }
    } else if (cmd == "key") {
        std::optional<eng::KeyPhase> phase;
        if (w.size() == 3) phase = eng::key_phase_from_name(w[2]);
        if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && !phase))
            ans = answer_error("usage: key NAME [down|up]");
        else {
            bool consumed = false;
            if (w.size() == 3)
                rt.guarded([&] { consumed = rt.events.key(w[1], *phase); });
            else {
                bool a = false, b = false;
                // Both phases are sent before their answers are joined; joining the calls directly
                // with || would skip the release when the press is consumed.
                rt.guarded([&] { a = rt.events.key(w[1], eng::KeyPhase::Down); });
                rt.guarded([&] { b = rt.events.key(w[1], eng::KeyPhase::Up); });
                consumed = a || b;
            }
            ans = Value::record({{"consumed", consumed}});
        }
    } else if (cmd == "resize") {
        // As the window does on every resize: the new size in pixels, then the event "resize".
        if (!nums(1, 2, n) || n[0] != std::trunc(n[0]) || n[1] != std::trunc(n[1]) || n[0] < 16 || n[1] < 16 ||
            n[0] > 8192 || n[1] > 8192)
            ans = answer_error("usage: resize W H (pixels, 16 to 8192)");
        else
            eng::stage().set_screen(int(n[0]), int(n[1]));
    } else if (cmd == "scene") {
        ans = Value::record({{"scene", current_scene_name()}});
    } else if (cmd == "tree") {
        if (w.size() == 1)
            ans = describe_tree(eng::stage());
        else if (w.size() == 2) {
            eng::Obj o = eng::stage().find(w[1]);
            ans = o ? describe_tree(*o) : answer_error("no object named " + w[1]);
        } else
            ans = answer_error("usage: tree [NAME]");
    } else if (cmd == "find") {
        if (w.size() != 2)
            ans = answer_error("usage: find NAME");
        else {
            // No match gives an empty list, not an error as "tree NAME" does.
            ans = Value::list();
            find_all(eng::stage(), w[1], "", ans);
        }
    } else if (cmd == "screenshot") {
        if (w.size() != 2)
            ans = answer_error("usage: screenshot FILE");
        else if (!screen_->screenshot(w[1]))
            ans = answer_error("screenshot failed");
        else
            ans = Value::record({{"screenshot", w[1]}});
    } else if (cmd == "log") {
        ans = Value::list();
        for (auto& l : eng::console().take()) ans.push(l);
    } else if (cmd == "quit") {
        quit = true;
    } else if (!extra_command(w, ans)) {
        // extra_command is asked after the built-in names, so it can't replace one of them.
        ans = answer_error("unknown command " + cmd);
    }
    return eng::to_json(printable(ans));
}

void Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    bool quit = false;
    // quit is tested before the next read, so lines after the quit command stay unread.
    while (!quit && std::getline(in, line)) {
        std::string a = execute(line, quit);
        if (!a.empty()) out << a << std::endl;  // flushed at once: a program may be waiting for it
    }
}

int run_headless(const Options& o) {
    // The runtime gets its configuration before start_game and is reset on both ways out. The
    // script is opened after the game has started; an unreadable one is answered as JSON and ends
    // the run with 1.
    eng::Runtime::reset(runtime_config(o));
    eng::console().echo = o.verbose;
    start_game(o);
    Driver d(eng::Screen::headless());
    if (!o.script.empty()) {
        std::ifstream f(o.script);
        if (!f) {
            std::cout << eng::to_json(printable(Value::record({{"error", "cannot read script " + o.script}})))
                      << std::endl;
            eng::Runtime::reset();  // the run's throw-away folders go with its runtime
            return 1;
        }
        d.run(f, std::cout);
    } else {
        d.run(std::cin, std::cout);
    }
    eng::Runtime::reset();
    return 0;
}

}  // namespace app
