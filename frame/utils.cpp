/*
 * Helpers for JSON tables, screen placement, value dumps, random draws and masks, none of which
 * keeps state of its own. The placement functions read the stage's origin and safe-area insets
 * afresh on each call, so a result held across a change of screen size goes stale. Settings,
 * session and globals come from frame:: accessors at call time. The dump functions walk a value
 * recursively and carry down a flag that decides whether an entry is masked.
 */
#include "frame/utils.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/log.hpp"
#include "engine/mask.hpp"
#include "engine/native.hpp"
#include "engine/stage.hpp"
#include "frame/analytics.hpp"
#include "frame/globals.hpp"

namespace utils {

using eng::Value;

// --- JSON table files and the session ---------------------------------------------------------

bool fileExists(std::string_view file_name, eng::Dir dir) {
    if (file_name.empty()) throw std::runtime_error("fileName is missing");
    return eng::file_exists(file_name, dir);
}

bool saveTable(const Value& record, std::string_view file_name) {
    return eng::write_file(file_name, eng::to_json(record), eng::Dir::Documents);
}

// A caller gets nil both for a missing file and for a broken one, and cannot tell the two apart.
Value loadTable(std::string_view file_name, eng::Dir dir) {
    auto text = eng::read_file(file_name, dir);
    if (!text) return Value();
    bool ok = false;
    Value v = eng::parse_json(*text, &ok);
    return ok ? v : Value();
}

void saveSession() {
    saveTable(frame::session(), frame::kavuro_settings()["session_data_file"].as_text("session.dat"));
}

// --- Screen placement --------------------------------------------------------------------------

namespace {
const eng::Metrics& metrics() { return eng::stage().metrics(); }
double safe_origin_x() { return eng::stage().screen_origin_x() + eng::stage().safe_left(); }
double safe_origin_y() { return eng::stage().screen_origin_y() + eng::stage().safe_top(); }
// The safe size loses both insets while the safe origin moves by the leading one only. The offset
// functions below rely on this difference.
double safe_actual_w() { return metrics().actual_w - eng::stage().safe_left() - eng::stage().safe_right(); }
double safe_actual_h() { return metrics().actual_h - eng::stage().safe_top() - eng::stage().safe_bottom(); }
}  // namespace

// Turns a distance from the visible top edge into a content coordinate, below the ad strip when
// ads are on. With an origin of -20, showAds true and no numeric ads_offset, y = 100 gives 100 -
// 20 + 50 = 130.
double calcY(double y) {
    double r = y + eng::stage().screen_origin_y();
    const Value& s = frame::kavuro_settings();
    if (s.is_record() && s["showAds"].is_true()) r += s["ads_offset"].is_number() ? s["ads_offset"].as_number() : 50;
    return r;
}

// The counterpart for the lower edge: with an origin of -20, y = 460 becomes 480. The ad shift
// plays no part here.
double calcYBottom(double y) { return y - eng::stage().screen_origin_y(); }

Suffix getSuffix() {
    // Content units per pixel, inverted and written with ten decimals, as the game always did.
    double ratio = metrics().scale;
    // Rounding to ten decimals comes before the comparison, so a scale of 1.74999999999 reads back
    // as 1.75 and still selects the "-hd" files.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10f", ratio);
    ratio = std::atof(buf);
    if (ratio >= 1.75) return {"-hd", 0.5, ratio};
    return {"", 1, ratio};
}

// One margin that clears the insets on both sides. Any orientation but "portrait", the default
// empty text included, measures the horizontal axis. Here d is the sum of both insets and o the
// leading one.
double get_safe_offset(std::string_view orientation) {
    double d, o;
    if (orientation == "portrait") {
        d = std::fabs(metrics().actual_h - safe_actual_h());
        o = std::fabs(safe_origin_y() - eng::stage().screen_origin_y());
    } else {
        d = std::fabs(metrics().actual_w - safe_actual_w());
        o = std::fabs(safe_origin_x() - eng::stage().screen_origin_x());
    }
    // The half-unit tolerance absorbs rounding in the metrics. Insets of 0 and 44 give d = 44, o =
    // 0 and return d; 44 and 0 give d = o = 44 and return o; 44 and 44 give d = 88, o = 44 and
    // return 88 / 2 = 44.
    if (d == 0) return 0;
    if (o < 0.5) return d;
    if (std::fabs(o - d) < 0.5) return o;
    return d / 2;
}

double get_left_safe_offset() { return std::fabs(safe_origin_x() - eng::stage().screen_origin_x()); }

// Same measures as get_safe_offset, but an inset that lies wholly on the left leaves 0 for the
// right. When both sides have one, the total counts as evenly split.
double get_right_safe_offset() {
    double d = std::fabs(metrics().actual_w - safe_actual_w());
    double o = std::fabs(safe_origin_x() - eng::stage().screen_origin_x());
    if (d == 0) return 0;
    if (o < 0.5) return d;
    if (std::fabs(o - d) < 0.5) return 0;
    return d / 2;
}

// The margin is taken off both sides even if only one has an inset, which keeps the area centred:
// a width of 568 with 44 on the left alone gives 480.
double get_safe_width() { return metrics().actual_w - 2 * get_safe_offset(); }
double get_safe_origin() { return eng::stage().screen_origin_x() + get_safe_offset(); }

// --- Colour, records, dump ---------------------------------------------------------------------

std::array<double, 4> rgb2unit(const Value& rgb) {
    // A value that is no list comes back as opaque white, and an entry that is no number keeps its
    // 1: {0, 128} gives about (0, 0.502, 1, 1).
    std::array<double, 4> c{1, 1, 1, 1};
    if (rgb.is_list())
        for (size_t i = 0; i < 4 && i < rgb.size(); ++i)
            if (rgb.at(i).is_number()) c[i] = rgb.at(i).as_number() / 255.0;
    return c;
}

eng::Color rgb2color(const Value& rgb) {
    auto c = rgb2unit(rgb);
    return {float(c[0]), float(c[1]), float(c[2]), float(c[3])};
}

Value copy_table(const Value& v) {
    if (!v.is_record() && !v.is_list()) return v;
    // Our values are copied on write, so a copy never shares an inner record with its source;
    // the walk makes that explicit.
    if (v.is_list()) {
        Value out = Value::list();
        for (const auto& e : v.items()) out.push(copy_table(e));
        return out;
    }
    Value out = Value::record();
    for (const auto& [k, f] : v.fields()) out.set(k, copy_table(f));
    return out;
}

namespace {
std::string lower(std::string_view s) {
    std::string k;
    // std::tolower is undefined for negative values other than EOF, and bytes above 127 may be
    // negative as plain char, hence the cast.
    for (char c : s) k += char(std::tolower((unsigned char)c));
    return k;
}

// Keys and secrets never reach the console, whatever record a debug dump is given.
bool secret_key(const std::string& key) {
    const std::string k = lower(key);
    // The size check must come before the compare: for a three-letter key, k.size() - 4 would wrap
    // round and compare would throw.
    return k.find("secret") != std::string::npos || k.find("password") != std::string::npos ||
           k.find("token") != std::string::npos || k.find("signature") != std::string::npos || k == "appkey" ||
           (k.size() >= 4 && k.compare(k.size() - 4, 4, "_key") == 0);
}

// Chartboost's sid is its app signature and Fyber's its security token: inside a record of either
// network (a hook or provider record naming it, or the entry under its id) the sid is a secret too.
bool sid_network(std::string_view id) {
    const std::string k = lower(id);
    return k == "chartboost" || k == "fyber";
}
bool sid_record(const Value& v) {
    if (!v.is_record()) return false;
    for (auto key : {"p", "provider"})
        if (v[key].is_text() && sid_network(v[key].as_text())) return true;
    return false;
}

void dump(const Value& v, const std::string& p, std::vector<std::string>& out, bool secret_sid) {
    if (!v.is_record() && !v.is_list()) {
        out.push_back(p + v.to_string());
        return;
    }
    // Once set, the flag holds for everything nested below. It is passed by value, so sibling
    // entries are unaffected.
    secret_sid = secret_sid || sid_record(v);
    auto entry = [&](const std::string& key, const Value& f) {
        // This test comes before the container test, so a whole record under a masked key shrinks
        // to one "***" line.
        if (secret_key(key) || (secret_sid && lower(key) == "sid")) {
            out.push_back(p + "[" + key + "] => ***");
        } else if (f.is_record() || f.is_list()) {
            out.push_back(p + "[" + key + "] => {");
            // The key itself can name the network: for {"fyber": {"sid": 5}} the flag is set here,
            // and the inner line reads "[sid] => ***".
            dump(f, p + "    ", out, secret_sid || sid_network(key));
            out.push_back(p + "}");
        } else {
            out.push_back(p + "[" + key + "] => " + f.to_string());
        }
    };
    // List entries are shown counting from 1, so element 0 prints as "[1]".
    if (v.is_record())
        for (const auto& [k, f] : v.fields()) entry(k, f);
    else
        for (size_t i = 0; i < v.size(); ++i) entry(std::to_string(i + 1), v.at(i));
}
}  // namespace

std::vector<std::string> print_r_lines(const Value& v, std::string_view prefix) {
    std::vector<std::string> out;
    // A non-empty prefix gets four spaces added and then starts each line; an empty one adds no
    // indent.
    std::string p = prefix.empty() ? "" : std::string(prefix) + "    ";
    if (v.is_record() || v.is_list())
        dump(v, p, out, false);
    else
        out.push_back(p + v.to_string());
    return out;
}

void print_r(const Value& v, std::string_view prefix) {
    if (!frame::debug_on()) return;
    for (auto& l : print_r_lines(v, prefix)) eng::print(l);
}

// --- Sound files, random -----------------------------------------------------------------------

std::string get_sfx_suffix() {
    if (frame::kavuro_settings()["targetPlatform"].as_text() == "itunes" || eng::is_simulator()) return ".caf";
    return ".ogg";
}

int get_direction(double v) { return v < 0 ? -1 : 1; }

int random_sign() { return eng::rt().random.range(1, 100) <= 50 ? 1 : -1; }

long long different_random(long long a, long long b, long long c) {
    // After this guard the range holds at least one value other than c, so the loop below can end.
    // An empty range returns c even though c lies outside it.
    if (b < a || (a == b && a == c)) return c;
    while (true) {
        long long r = eng::rt().random.range(a, b);
        if (r != c) return r;
    }
}

// The second argument is the excluded value, not an upper bound: (3, 2) draws 1 or 3, and (1, 1)
// returns 1 through the guard above.
long long different_random(long long a, long long b) { return different_random(1, a, b); }
long long different_random(long long a) { return eng::rt().random.range(1, a); }

// The explicit <Value> picks the template. Without it overload resolution would prefer this plain
// function, which would then call itself for ever.
void shuffle_array(std::vector<Value>& list) { shuffle_array<Value>(list); }

// --- Masks -------------------------------------------------------------------------------------

void set_thumb_mask(eng::DisplayObject& obj, const std::string& name, const ThumbMaskOptions& opts) {
    // The old mask goes first, so the object ends up unmasked when the new file does not load.
    obj.mask.reset();
    const bool hd = frame::globals().suffix == "-hd";
    auto m = eng::new_mask(name + (hd ? "-hd.png" : ".png"));
    // The "-hd" image is drawn at half scale: an option scale of 0.8 becomes a mask scale of 0.4.
    double base = hd ? 0.5 : 1;
    // Zero means "not given" for an axis, so a scale of exactly 0 can only come from opts.scale.
    double sx = opts.scale_x != 0 ? opts.scale_x : opts.scale;
    double sy = opts.scale_y != 0 ? opts.scale_y : opts.scale;
    if (m) {
        eng::set_mask(obj, m);
        obj.maskScaleX = sx * base;
        obj.maskScaleY = sy * base;
        obj.maskX = opts.offset_x;
        obj.maskY = opts.offset_y;
    }
    // Holds the base factor without the caller's scale, and is written even when no mask was
    // loaded.
    obj.fields.set("original_scale", base);
}

eng::Obj picture(std::string_view file, double w, double h, eng::Group* parent) {
    if (auto img = eng::new_image(file, w, h, parent)) return img;
    if (frame::debug_on()) onError("missing picture: " + std::string(file), "utils::picture");
    // A picture given its natural size has none to show: a box big enough to be seen.
    auto box = eng::new_rect(0, 0, w > 0 ? w : 40, h > 0 ? h : 40, parent);
    box->fill = {1, 0, 1, 0.6f};
    box->fields.set("missing", std::string(file));
    return box;
}

void debug_log(std::string_view tag, std::string_view message) {
    if (!frame::debug_on()) return;
    eng::print(std::string(tag) + " (" + std::to_string(eng::rt().wall_seconds()) + "): " + std::string(message));
}

}  // namespace utils
