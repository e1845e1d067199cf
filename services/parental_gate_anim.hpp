// The grown-up figure on the parents' question panel: where its 85 frames lie on the sheet and
// the one looping sequence that plays them.
#pragma once
#include <vector>

#include "engine/sprite.hpp"

namespace parental_gate {

inline constexpr const char* kFigureSheetFile = "images/parental_gate/age_gate.png";
inline constexpr double kFigureSheetWidth = 243;
inline constexpr double kFigureSheetHeight = 978;
inline constexpr int kFigureFrames = 85;
inline constexpr double kFigureFrameSize = 45;

// Frame k (1-based) is element k - 1: 16 rows of 5, then a short column and one more frame.
std::vector<eng::SheetFrame> age_gate_frames();
// "age_gate": frames 1 to 85 in order, one pass in about 3.12 s, repeating without end.
std::vector<eng::SpriteSequence> age_gate_sequence_data();
// The sheet itself (nullptr when the file cannot be read).
std::shared_ptr<eng::ImageSheet> age_gate_sheet();

}  // namespace parental_gate
