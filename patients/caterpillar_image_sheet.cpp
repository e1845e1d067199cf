/*
 * Computes the frame table: tops run from 2 to 152 in steps of 30, so the last frame ends at 178,
 * the sheet's height.
 */
#include "patients/caterpillar_image_sheet.hpp"

namespace caterpillar_image_sheet {

SheetData getSpriteSheetData() {
    SheetData d;
    for (int k = 0; k < 6; ++k) d.frames.push_back({2, 2.0 + 30.0 * k, 19, 26});
    d.sheetContentWidth = 21;
    d.sheetContentHeight = 178;
    return d;
}

}  // namespace caterpillar_image_sheet
