// Bitmap masks: a greyscale image (white shows, black hides, outside the image hides) set on any
// object, centred on the object's (maskX, maskY) in its local coordinates and scaled by maskScaleX
// and maskScaleY (a negative x scale mirrors it). Masks nest: a masked object inside a masked
// object shows only where both show. A masked object takes touches only where its mask shows.
//
// Drawing: the masked subtree goes into an offscreen target the size of the mask's footprint,
// the mask multiplies that target (colour and alpha alike, since the target holds premultiplied
// colour), and the result is laid onto the current target with premultiplied blending.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"

namespace eng {

struct Mask {
    std::string file;      // as asked
    std::string resolved;  // full path
    int pixel_w = 0, pixel_h = 0;
    // Size in the masked object's units at mask scale 1: the file's pixels, or half of them for a
    // "-hd" twin picked by the screen's scale (a mask asked for by its "-hd" name keeps its pixels,
    // and its owner gives it mask scale 0.5).
    double content_w = 0, content_h = 0;
    std::vector<uint8_t> coverage;  // pixel_w x pixel_h, 0 hides, 255 shows

    // How much the mask shows at a point of the mask image in content units from its centre
    // (0 outside the image), 0..1.
    double sample(double u, double v) const;
};

// Loads a mask file (nullptr when it cannot be read).
std::shared_ptr<Mask> new_mask(std::string_view file);
void set_mask(DisplayObject& o, std::shared_ptr<Mask> m);
void remove_mask(DisplayObject& o);

// How much of the object's mask shows at a local point (1 for an object without a mask).
double mask_coverage(const DisplayObject& o, Point local);

}  // namespace eng
