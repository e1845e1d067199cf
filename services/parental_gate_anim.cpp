/*
 * Computes the figure's frame rectangles and wraps them in a sheet and a sequence for the panel's
 * sprite.
 */
#include "services/parental_gate_anim.hpp"

namespace parental_gate {

std::vector<eng::SheetFrame> age_gate_frames() {
    std::vector<eng::SheetFrame> frames;
    frames.reserve(kFigureFrames);
    const double s = kFigureFrameSize;
    // Cells are 49 apart, a 45 frame plus a gap of 4. Integer division gives the row: k = 7 lands
    // at x 51, y 51.
    for (int k = 1; k <= 80; ++k) frames.push_back({2.0 + 49.0 * ((k - 1) % 5), 2.0 + 49.0 * ((k - 1) / 5), s, s});
    for (double y : {786.0, 835.0, 884.0, 933.0}) frames.push_back({2, y, s, s});
    frames.push_back({51, 786, s, s});
    return frames;
}

std::vector<eng::SpriteSequence> age_gate_sequence_data() {
    eng::SpriteSequence seq;
    seq.name = "age_gate";
    seq.start = 1;
    seq.count = kFigureFrames;
    // Milliseconds for the whole pass, about 36.7 per frame.
    seq.time = 3119.997803;
    seq.loop_count = 0;
    return {seq};
}

std::shared_ptr<eng::ImageSheet> age_gate_sheet() {
    return eng::new_image_sheet(kFigureSheetFile, age_gate_frames(), kFigureSheetWidth, kFigureSheetHeight);
}

}  // namespace parental_gate
