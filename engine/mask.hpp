// Bitmap masks: a greyscale image (white shows, black hides, outside the image hides) set on any
// object, placed by the object's maskX, maskY, maskScaleX and maskScaleY.
#pragma once
#include <memory>
#include <string>

#include "engine/display.hpp"

namespace eng {

struct Mask {
    std::string file;      // as asked
    std::string resolved;  // full path
    int pixel_w = 0, pixel_h = 0;
};

// Loads a mask file (nullptr when it cannot be read).
std::shared_ptr<Mask> new_mask(const std::string& file);
void set_mask(DisplayObject& o, std::shared_ptr<Mask> m);

}  // namespace eng
