// Paints: what fills a rectangle (or an image) beyond a flat colour. An image fill stretched or
// repeated as a tile, a four-corner distortion, and named fill effects with parameters. The
// object's fill colour tints the picture; its blend mode and alpha apply as usual.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/display.hpp"
#include "engine/value.hpp"

namespace eng {

struct Paint {
    // Image fill; empty on an image object, which paints its own picture.
    std::string image;                // as asked
    std::string resolved;             // the file read
    std::shared_ptr<const void> pin;  // keeps its pixels and texture while the paint lives
    // "repeat": the picture tiles across the rectangle; otherwise it stretches and its edge
    // pixels carry on beyond it.
    bool repeat = false;
    // One tile's size as a fraction of the rectangle (0.25: four tiles across).
    double scaleX = 1, scaleY = 1;
    // Shift of the pattern, in fractions of the rectangle (0.5: half the rectangle right).
    double x = 0, y = 0;

    // Four-corner distortion: each corner moved by its offset, in the object's local units;
    // corner 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    bool distorted() const { return x1 || y1 || x2 || y2 || x3 || y3 || x4 || y4; }

    // A named fill effect ("" none) and its parameters, a record: a parameter with parts is a
    // record of its own ({horizontal = {blurSize = 20}}).
    std::string effect;
    Value effect_params;
};

// The object's paint, made when missing.
Paint& paint_of(DisplayObject& o);
// An image fill; false (and nothing changes) when the file cannot be read.
bool set_image_fill(DisplayObject& o, std::string_view file, bool repeat = false);
// Corner offsets by name: "x1" .. "y4"; false for another name.
bool set_path_offset(DisplayObject& o, std::string_view corner, double v);

// Fill effects (on image fills and images; a flat colour stays flat):
//   "filter.blurGaussian"  horizontal = {blurSize, sigma}, vertical = {blurSize, sigma}: blurSize is
//                          the kernel's width in content units (8), sigma its spread (blurSize / 6)
//   "filter.blur"          a light fixed blur
//   "filter.brightness"    intensity: added to each colour channel, -1 .. 1 (0)
//   "filter.contrast"      contrast: 0 grey .. 1 unchanged .. 4 (1)
//   "filter.desaturate"    intensity: 0 unchanged .. 1 grey (0.5)
//   "filter.grayscale"     no parameters
//   "filter.invert"        no parameters
bool effect_known(std::string_view name);
// Sets the effect with its default parameters; an unknown name (or "") clears it and gives false.
bool set_effect(DisplayObject& o, std::string_view name);
// Merges parameters: a record value descends into the parameter of that name, any other value
// replaces it.
void merge_effect_params(DisplayObject& o, const Value& params);
// One parameter by its dotted path ("horizontal.blurSize", "intensity").
void set_effect_param(DisplayObject& o, std::string_view path, Value v);

// The local box with the corner offsets applied (the plain box without a distortion).
Bounds paint_local_bounds(const DisplayObject& o);

}  // namespace eng
