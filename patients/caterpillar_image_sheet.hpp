// Frames of the caterpillar's image sheet: six frames of 19 x 26 in one column, the first three
// of one colour, the last three of the other.
#pragma once
#include <vector>

#include "engine/sprite.hpp"

namespace caterpillar_image_sheet {

struct SheetData {
    std::vector<eng::SheetFrame> frames;  // frame k (1-based) is frames[k - 1]
    double sheetContentWidth = 0;
    double sheetContentHeight = 0;
};

SheetData getSpriteSheetData();

}  // namespace caterpillar_image_sheet
