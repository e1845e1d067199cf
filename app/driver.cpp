#include "app/driver.hpp"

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

bool to_num(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0;
}

}  // namespace

Driver::Driver(std::unique_ptr<eng::Screen> screen) : screen_(std::move(screen)) {}

void Driver::touch_at(eng::TouchPhase phase, double x, double y) { eng::stage().touch(phase, x, y); }

std::string Driver::execute(const std::string& raw, bool& quit) {
    std::string line = raw;
    if (auto hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
    std::istringstream ss(line);
    std::vector<std::string> w;
    for (std::string t; ss >> t;) w.push_back(t);
    if (w.empty()) return "";
    const std::string& cmd = w[0];
    auto& rt = eng::rt();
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
    if (cmd == "wait") {
        if (!nums(1, 1, n) || n[0] < 0 || n[0] > 36e6)
            ans = answer_error("usage: wait MS");
        else
            rt.advance(n[0]);
    } else if (cmd == "clock") {
        if (!nums(1, 1, n))
            ans = answer_error("usage: clock SECONDS");
        else
            rt.move_wall_clock((long long)n[0]);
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
        if (!phase || !nums(2, 2, n))
            ans = answer_error("usage: touch PHASE X Y");
        else
            touch_at(*phase, n[0], n[1]);
    } else if (cmd == "tap") {
        if (!nums(1, 2, n))
            ans = answer_error("usage: tap X Y");
        else {
            touch_at(eng::TouchPhase::Began, n[0], n[1]);
            rt.advance(50);
            touch_at(eng::TouchPhase::Ended, n[0], n[1]);
        }
    } else if (cmd == "drag") {
        if (!nums(1, 5, n) || n[4] < 0)
            ans = answer_error("usage: drag X1 Y1 X2 Y2 MS");
        else {
            touch_at(eng::TouchPhase::Began, n[0], n[1]);
            double total = n[4], t = 0;
            while (t < total) {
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
                rt.guarded([&] { a = rt.events.key(w[1], eng::KeyPhase::Down); });
                rt.guarded([&] { b = rt.events.key(w[1], eng::KeyPhase::Up); });
                consumed = a || b;
            }
            ans = Value::record({{"consumed", consumed}});
        }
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
        ans = answer_error("unknown command " + cmd);
    }
    return eng::to_json(ans);
}

void Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        std::string a = execute(line, quit);
        if (!a.empty()) out << a << std::endl;  // flushed at once: a program may be waiting for it
    }
}

int run_headless(const Options& o) {
    eng::Runtime::reset(runtime_config(o));
    eng::console().echo = o.verbose;
    start_game(o);
    Driver d(eng::Screen::headless());
    if (!o.script.empty()) {
        std::ifstream f(o.script);
        if (!f) {
            std::cout << eng::to_json(Value::record({{"error", "cannot read script " + o.script}})) << std::endl;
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
