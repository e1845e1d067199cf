#include "app/ad_commands.hpp"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/runtime.hpp"
#include "lib_ads/scripted_adapter.hpp"

namespace app {

using eng::Value;

namespace {

struct Installed {
    std::map<std::string, std::shared_ptr<lib_ads::ScriptedAdapter>> adapters;
};
Installed& installed() { return eng::rt().module<Installed>(); }

Value error(const std::string& text) { return Value::record({{"error", text}}); }

Value install(const std::string& id, const std::string* file) {
    Value script = Value::record();
    if (file) {
        std::ifstream f(*file, std::ios::binary);
        if (!f) return error("cannot read adapter script " + *file);
        std::stringstream ss;
        ss << f.rdbuf();
        bool ok = false;
        script = eng::parse_json(ss.str(), &ok);
        if (!ok || !script.is_record()) return error("adapter script is no JSON record: " + *file);
    }
    auto a = lib_ads::install_scripted_adapter(id, script);
    if (!a) return error("no adapter id " + id + ", or its adapter is loaded already");
    installed().adapters[id] = a;
    return Value::record({{"ok", true}});
}

}  // namespace

bool ad_command(const std::vector<std::string>& w, Value& answer) {
    if (w.empty() || w[0] != "adapter") return false;
    if (w.size() >= 3 && w.size() <= 4 && w[1] == "install") {
        answer = install(w[2], w.size() == 4 ? &w[3] : nullptr);
    } else if (w.size() == 3 && w[1] == "calls") {
        auto it = installed().adapters.find(w[2]);
        if (it == installed().adapters.end()) {
            answer = error("no scripted adapter installed as " + w[2]);
        } else {
            answer = Value::list();
            for (const auto& c : it->second->calls()) answer.push(c);
        }
    } else {
        answer = error("usage: adapter install ID [SCRIPT-FILE] | adapter calls ID");
    }
    return true;
}

}  // namespace app
