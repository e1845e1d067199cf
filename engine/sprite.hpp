// Image sheets and animated sprites. A sheet is one image file with frame rectangles given in the
// sheet's content size; a "-hd" file of twice the pixels uses the same rectangles, scaled by the
// file-to-sheet ratio. Sprites play named sequences of frames on the virtual clock.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"
#include "engine/value.hpp"

namespace eng {

struct SheetFrame {
    double x = 0, y = 0, width = 0, height = 0;  // in the sheet's content size
};

struct ImageSheet {
    std::string file;                     // as asked
    std::string resolved;                 // the file read
    std::shared_ptr<const void> pin;      // keeps the sheet's texture while the sheet lives
    double content_w = 0, content_h = 0;  // the sheet's content size the frames are given in
    int pixel_w = 0, pixel_h = 0;         // the file's pixels
    std::vector<SheetFrame> frames;       // frame k (1-based) is frames[k - 1]
    // Texture coordinates of a frame (u0, v0, u1, v1).
    void uv(int frame, float out[4]) const;
};

// A sheet with explicit frames. Without a content size the file's own size counts (halved for a
// "-hd" twin picked by the screen's scale). nullptr when the file cannot be read.
std::shared_ptr<ImageSheet> new_image_sheet(std::string_view file, std::vector<SheetFrame> frames,
                                            double sheet_content_w = 0, double sheet_content_h = 0);
// A uniform grid: frames of w x h, row by row from the top-left corner, num_frames of them
// (0: as many as fit).
std::shared_ptr<ImageSheet> new_image_sheet_grid(std::string_view file, double frame_w, double frame_h,
                                                 int num_frames = 0, double sheet_content_w = 0,
                                                 double sheet_content_h = 0);

// A sheet from an options record, as the game's sheet data modules give it: either `frames` (a
// list of {x, y, width, height}) or a grid of `width` x `height` with `numFrames`; and
// `sheetContentWidth`, `sheetContentHeight` when the file's own size is not the sheet's.
std::shared_ptr<ImageSheet> new_image_sheet(std::string_view file, const Value& options);

struct SpriteSequence {
    std::string name;
    int start = 1, count = 1;  // sheet frames start .. start + count - 1, unless frames is given
    std::vector<int> frames;   // sheet frames in order (1-based)
    double time = 0;           // ms for the whole sequence; 0: 1000/30 ms a frame
    int loop_count = 0;        // times the sequence plays; 0 without end
    int length() const { return frames.empty() ? count : int(frames.size()); }
    int sheet_frame(int i) const { return frames.empty() ? start + i - 1 : frames[size_t(i - 1)]; }
};

// Sequences from a record or a list of records: `name`, `start` and `count` or `frames` (a list of
// sheet frames), `time` (ms for the whole sequence), `loopCount` (0 without end).
std::vector<SpriteSequence> sprite_sequences(const Value& data);

struct SpriteEvent {
    std::string phase;  // "began", "next", "loop", "ended"
    std::string sequence;
    int frame = 1;
};

class SpriteObject : public DisplayObject {
  public:
    SpriteObject(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences);
    Kind kind() const override { return Kind::Sprite; }

    // Switches to a sequence (by name) at its first frame and stops; false for an unknown name.
    bool set_sequence(std::string_view name);
    void play();   // from where it stands (the start once a sequence has ended)
    void pause();  // keeps the frame
    bool is_playing() const { return playing_; }
    int frame() const { return frame_; }  // 1-based within the sequence
    void set_frame(int f);                // jumps there, keeps playing or paused
    int sheet_frame() const;              // 1-based within the sheet
    const std::string& sequence() const;
    int num_frames() const;  // of the current sequence
    const std::shared_ptr<ImageSheet>& sheet() const { return sheet_; }

    std::function<void(const SpriteEvent&)> listener;  // sprite events, on the loop

    // A frame's own size unless set otherwise.
    double width() const override;
    double height() const override;
    void set_width(double w) override { w_ = w; }
    void set_height(double h) override { h_ = h; }

    void describe(Value& out) const override;
    void draw(Renderer& r, const Affine& m, float alpha) const override;

    void update(double now_ms);  // the sprite clock's, every frame while playing

  private:
    std::shared_ptr<ImageSheet> sheet_;
    std::vector<SpriteSequence> seqs_;
    size_t seq_ = 0;
    bool playing_ = false;
    int frame_ = 1;
    double elapsed_ = 0;     // ms played of the current run, up to the last pause or update
    double resumed_at_ = 0;  // clock time of the last play or update
    bool ended_ = false;
    double frame_ms() const;
    void emit(const char* phase);
};

std::shared_ptr<SpriteObject> new_sprite(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences,
                                         Group* parent = nullptr);

}  // namespace eng
