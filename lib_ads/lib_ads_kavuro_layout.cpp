/*
 * Turns the values of a creative's template into plain geometry without drawing or keeping state.
 * Coordinates have their origin at the screen centre, so the edges lie at minus and plus half of W
 * and H. The bands cut by layout_bands are an input of place_relative, which finds an item's band
 * by its position in that list, so their order must be kept. Template numbers are read through
 * item_number, and one that can't be read falls back to a default instead of failing the layout.
 */
#include "lib_ads/lib_ads_kavuro_layout.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lib_ads_kavuro {

using eng::Value;

// Accepts a number or a text that is wholly a number: " +12 " gives 12, while "12px", an empty
// text and infinities give none.
std::optional<double> item_number(const Value& v) {
    if (v.is_number()) {
        double n = v.as_number();
        return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
    }
    if (!v.is_text()) return std::nullopt;
    std::string_view t = v.as_text();
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // from_chars takes no leading plus sign, so it is dropped first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    double n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // from_chars also reads "inf" and "nan", hence the finite check.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(n)) return std::nullopt;
    return n;
}

bool is_set(const Value& v) { return v.truthy(); }

// Stacks the blocks from the top (portrait) or the left (landscape). With H = 480 and heights 100,
// 80 and none, the bands are -240..-140, -140..-60 and -60..240. An unknown type gives no bands.
std::vector<Band> layout_bands(const Value& layout, double W, double H) {
    const Value& t = layout["type"];
    const std::string type = t.is_nil() ? "portrait" : t.as_text();
    const bool portrait = type == "portrait";
    if (!portrait && type != "landscape") return {};
    std::vector<Band> out;
    const double extent = portrait ? H : W;
    const char* key = portrait ? "h" : "w";
    double at = -extent / 2, covered = 0;
    for (const Value& block : layout["blocks"].items()) {
        // Blocks after a filled screen get no band; place_relative gives items naming them the
        // whole screen.
        if (covered >= extent) break;
        std::optional<double> size = item_number(block[key]);
        if (block[key].is_text()) size.reset();  // a band's size is a number, not a text
        Band b;
        double from = at, to;
        // A missing, zero, negative or text size takes all the remaining space and ends the
        // stacking; a size that is too large is cut at the screen edge.
        if (size && *size > 0) {
            to = std::min(at + *size, extent / 2);
            at = to;
            covered += *size;
        } else {
            to = extent / 2;
            covered = extent;
        }
        // The limits across the stacking direction stay unset, which place_relative reads as the
        // screen edges.
        if (portrait) {
            b.y_min = from;
            b.y_max = to;
        } else {
            b.x_min = from;
            b.x_max = to;
        }
        out.push_back(b);
    }
    if (out.empty()) out.push_back(Band{});
    return out;
}

// Lowest z first, with 1 for a missing z. Entries that are no records are dropped.
std::vector<Value> sorted_items(const Value& items) {
    struct Entry {
        double z;
        Value item;
    };
    std::vector<Entry> all;
    auto take = [&](const Value& v) {
        if (!v.is_record()) return;
        all.push_back({item_number(v["z"]).value_or(1), v});
    };
    if (items.is_record())
        for (const auto& [k, v] : items.fields()) take(v);
    else
        for (const Value& v : items.items()) take(v);
    // The stable sort keeps items of equal z in the order they were given.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });
    std::vector<Value> out;
    out.reserve(all.size());
    for (auto& e : all) out.push_back(std::move(e.item));
    return out;
}

namespace {

double num(const Value& v, double fallback) { return item_number(v).value_or(fallback); }

struct Axis {
    double lo, hi;
};

}  // namespace

Placement place_fixed(const Value& item) {
    Placement p;
    p.anchor_x = num(item["anchor_x"], 0.5);
    p.anchor_y = num(item["anchor_y"], 0.5);
    p.x = num(item["x"], 0);
    p.y = num(item["y"], 0);
    return p;
}

Placement place_relative(const Value& item, const std::vector<Band>& bands, const Shape& shape, double W, double H) {
    Band band;
    // Blocks count from 1. A fraction or a number out of range leaves the band without limits,
    // which means the whole screen.
    if (auto n = item_number(item["block"]); n && *n >= 1 && *n <= double(bands.size()) && *n == std::floor(*n))
        band = bands[size_t(*n) - 1];
    const Axis ax{band.x_min.value_or(-W / 2), band.x_max.value_or(W / 2)};
    const Axis ay{band.y_min.value_or(-H / 2), band.y_max.value_or(H / 2)};
    const bool aligned = shape.holds_children || is_set(item["block_align"]);
    const bool space = item["align_mode"].as_text() == "space";

    Placement p;
    auto axis = [&](const Axis& a, const char* align, double b, double d, const char* first, const char* second,
                    const char* anchor, double& pos, std::optional<double>& anc) {
        if (aligned) {
            const double f = num(item[align], 0.5);
            const double s = std::fabs(a.hi - a.lo);
            // With "space" the item's own size is taken off the band before sharing it out. In a
            // band of -240..-140, an item of 40 moves from -220 (0) to -160 (1) and stays inside;
            // otherwise its centre runs from edge to edge.
            pos = space ? a.lo + b / 2 + std::max(0.0, s - b) * f + d : a.lo + s * f + d;
        } else if (is_set(item[first])) {
            // "left" and "top" win when the opposite edge is set too.
            anc = num(item[anchor], 0);
            pos = a.lo;
        } else if (is_set(item[second])) {
            anc = num(item[anchor], 1);
            pos = a.hi;
        } else {
            anc = num(item[anchor], 0.5);
            pos = 0;
        }
    };
    axis(ax, "align_x", shape.width, shape.center_offset.x, "left", "right", "anchor_x", p.x, p.anchor_x);
    axis(ay, "align_y", shape.height, shape.center_offset.y, "top", "bottom", "anchor_y", p.y, p.anchor_y);
    return p;
}

// Returns the shift to apply, not a position: with W = 320, an xMin of -180 gives 20. The left and
// top edges are tested first, so they win for an item that sticks out on both sides.
eng::Point keep_inside(const eng::Bounds& b, double W, double H) {
    eng::Point d;
    if (b.empty) return d;
    if (b.xMin < -W / 2)
        d.x = -W / 2 - b.xMin;
    else if (b.xMax > W / 2)
        d.x = W / 2 - b.xMax;
    if (b.yMin < -H / 2)
        d.y = -H / 2 - b.yMin;
    else if (b.yMax > H / 2)
        d.y = H / 2 - b.yMax;
    return d;
}

// --- The rating widget -------------------------------------------------------------------------

RatingGeometry rating_geometry(const Value& o) {
    RatingGeometry g;
    auto read = [&](const char* key, double& field) {
        // An unreadable entry leaves the field's default in place.
        if (auto n = item_number(o[key])) field = *n;
    };
    read("item_width", g.item_width);
    read("stars_min_x", g.stars_min_x);
    read("stars_max_x", g.stars_max_x);
    read("stars_scale", g.stars_scale);
    read("text_min_x", g.text_min_x);
    read("text_offset_x", g.text_offset_x);
    read("text_offset_y", g.text_offset_y);
    read("font_size", g.font_size);
    // A server's geometry stays within what a screen can show.
    g.item_width = std::clamp(g.item_width, 0.0, 4096.0);
    g.stars_scale = std::clamp(g.stars_scale, 0.0, 64.0);
    g.font_size = std::clamp(g.font_size, 1.0, 256.0);
    const Value& c = o["font_color"];
    if (c.is_list()) {
        float* parts[] = {&g.font_color.r, &g.font_color.g, &g.font_color.b, &g.font_color.a};
        for (size_t i = 0; i < 4 && i < c.size(); ++i)
            if (auto n = item_number(c.at(i))) *parts[i] = float(std::clamp(*n, 0.0, 1.0));
    }
    return g;
}

Stars rating_stars(const RatingGeometry& g, double rating) {
    Stars s;
    s.size = 20 * g.stars_scale;
    const double inset = 2 * g.stars_scale;
    const double p = s.size - 2 * inset;
    const double span = g.stars_max_x - g.stars_min_x;
    const double left = -g.item_width / 2;
    const double first = left + g.stars_min_x + p / 2;
    // Space left over by five stars is split into four gaps. At scale 1 and a span of 100, p is 16
    // and the gap 5; a span that is too narrow gives 0.
    const double gap = std::max(0.0, (span - 5 * p) / 4);
    s.y = -p / 2;
    // Tenths, halves upwards; worked on whole tenths so that 4.35 is not read as 4.3499...
    double tenths = std::floor(std::clamp(rating, 0.0, 5.0) * 10 + 0.5 + 1e-9);
    tenths = std::clamp(tenths, 0.0, 50.0);
    const int whole = int(tenths) / 10, tenth = int(tenths) % 10;
    for (int i = 1; i <= 5; ++i) {
        // Frame 1 is an empty star, 11 a full one, and those between show tenths. A rating of 3.7
        // gives 11, 11, 11, 8, 1.
        int frame = i <= whole ? 11 : (i == whole + 1 ? 1 + tenth : 1);
        s.frames[size_t(i - 1)] = std::clamp(frame, 1, 11);
        s.center_x[size_t(i - 1)] = first + (i - 1) * (p + gap);
    }
    return s;
}

// Groups only the leading digits, so "-1234567.5" becomes "-1 234 567.5"; the text after them is
// copied unchanged.
std::string group_digits(std::string_view t) {
    std::string out;
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) out += t[i++];
    size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    std::string_view digits = t.substr(start, i - start);
    for (size_t k = 0; k < digits.size(); ++k) {
        // Counting from the right end places the spaces; k > 0 keeps one from leading "123456".
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ' ';
        out += digits[k];
    }
    out += t.substr(i);
    return out;
}

}  // namespace lib_ads_kavuro
