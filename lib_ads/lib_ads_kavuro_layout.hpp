// The house ads' layout arithmetic, apart from any display object so that it can be checked by
// tables: the bands a layout template splits the view into, the order items are built in, where
// a "fixed" or "relative" item goes, how an object that sticks out is moved back, and the rating
// widget's stars and count.
//
// View coordinates throughout: the origin at the view's centre, x to the right, y downwards; the
// view spans -W/2 .. W/2 and -H/2 .. H/2.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"
#include "engine/value.hpp"

namespace lib_ads_kavuro {

// Limits that a band does not set span the whole view on that axis.
struct Band {
    std::optional<double> x_min, x_max, y_min, y_max;
};

// "portrait" (the default): bands stacked from the top by their `h`; "landscape": side by side
// from the left by their `w`. A block without a usable size takes the rest; the walk stops once
// the view is covered. No blocks give one band over the whole view; any other type gives none.
std::vector<Band> layout_bands(const eng::Value& layout, double W, double H);

// The layout's items (a record of named items or a list) in build order: ascending `z` (a `z`
// that is no number counts as 1), equal `z` in the order they were given. Entries that are not
// records are left out.
std::vector<eng::Value> sorted_items(const eng::Value& items);

// An item's number: a number, or a text that reads wholly as a finite one.
std::optional<double> item_number(const eng::Value& v);
// A switch of the template: set and not false.
bool is_set(const eng::Value& v);

// What placement needs to know of the object being placed.
struct Shape {
    bool holds_children = false;   // a group or a layer (the rating widget is one)
    double width = 0, height = 0;  // its bounds
    eng::Point center_offset;      // its origin minus the midpoint of its bounds
};

// Where placement puts an object, in its parent's coordinates; an anchor only where the rule
// sets one.
struct Placement {
    double x = 0, y = 0;
    std::optional<double> anchor_x, anchor_y;
};

// "fixed": anchor (`anchor_x`, `anchor_y`), 0.5 each by default, at (`x`, `y`).
Placement place_fixed(const eng::Value& item);
// "relative" inside the band of `block` (1-based; the whole view when it names none).
Placement place_relative(const eng::Value& item, const std::vector<Band>& bands, const Shape& shape, double W,
                         double H);

// How far an object with these bounds (view coordinates) moves to lie inside the view: right by
// the overshoot past the left edge, else left by the overshoot past the right edge; the same
// vertically.
eng::Point keep_inside(const eng::Bounds& b, double W, double H);

// --- The rating widget -------------------------------------------------------------------------

struct RatingGeometry {
    double item_width = 205;
    double stars_min_x = 7, stars_max_x = 74;
    double stars_scale = 0.695;
    double text_min_x = 81;
    double text_offset_x = 14;
    double text_offset_y = 3;
    double font_size = 15;
    eng::Color font_color{191 / 255.f, 191 / 255.f, 191 / 255.f, 1};
};
// The widget's options as the item gives them; what is missing or no number keeps its default.
RatingGeometry rating_geometry(const eng::Value& options);

struct Stars {
    double size = 0;                 // S: one star's side
    std::array<double, 5> center_x;  // from the widget's origin
    double y = 0;
    std::array<int, 5> frames;  // sheet frame 1 (empty) .. 11 (full)
};
// The five stars of a rating (rounded to tenths, halves upwards, held to 0 .. 5).
Stars rating_stars(const RatingGeometry& g, double rating);

// The count's text: the number in its shortest form, the digits before the decimal point in
// groups of three from the right, one blank between groups; a sign and a fraction as they are.
std::string group_digits(std::string_view number_text);

}  // namespace lib_ads_kavuro
