/*
 * Turns an image file into a sheet of frame rectangles and plays sequences of those frames as
 * display objects. The sheet builders share one loader, which fixes the content size that the
 * rectangles and texture coordinates are measured in. Playing a sprite registers it with a shared
 * clock, which feeds it the time on each tick; the sprite derives its frame from the elapsed
 * milliseconds and reports changes to its listener. Drawing maps the sequence position to a sheet
 * frame, and that to texture coordinates.
 */
#include "engine/sprite.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace eng {

namespace {

// One updater moves every playing sprite; sprites that stop or go are dropped from it.
struct SpriteClock {
    // Weak references, so the clock doesn't keep a sprite alive.
    std::vector<std::weak_ptr<SpriteObject>> playing;
    UpdaterId id = 0;
    void add(const std::shared_ptr<SpriteObject>& s) {
        // A sprite paused and played again between two ticks is still listed; a second entry would
        // update it twice per tick.
        for (auto& w : playing)
            if (w.lock() == s) return;
        playing.push_back(s);
        if (!id) id = rt().add_updater([this](double now) { tick(now); });
    }
    void tick(double now) {
        // A listener that plays a sprite appends to `playing`, which would invalidate an iteration
        // over it. A sprite added during the tick gets its first update on the next one.
        auto list = playing;  // listeners may start or stop sprites
        for (auto& w : list)
            if (auto s = w.lock(); s && !s->removed() && s->is_playing()) s->update(now);
        std::erase_if(playing, [](const std::weak_ptr<SpriteObject>& w) {
            auto s = w.lock();
            return !s || s->removed() || !s->is_playing();
        });
    }
};

std::shared_ptr<ImageSheet> load_sheet(std::string_view file, double cw, double ch) {
    std::string path = stage().resolve_image(file);
    if (path.empty()) return nullptr;
    auto [pw, ph] = stage().image_size(path);
    if (pw <= 0 || ph <= 0) return nullptr;
    auto sh = std::make_shared<ImageSheet>();
    sh->file = std::string(file);
    sh->resolved = path;
    sh->pin = stage().pin_image(path);
    sh->pixel_w = pw;
    sh->pixel_h = ph;
    // True when the caller named the plain file but the resolved path is an "-hd" one. A 1024
    // pixel wide twin then counts as 512 content units, so rectangles written for the plain file
    // still fit. Asking for the "-hd" file by name keeps its full size.
    bool auto_hd = path.find("-hd.") != std::string::npos && file.find("-hd.") == std::string_view::npos;
    double f = auto_hd ? 0.5 : 1.0;
    sh->content_w = cw > 0 ? cw : pw * f;
    sh->content_h = ch > 0 ? ch : ph * f;
    return sh;
}

}  // namespace

void ImageSheet::uv(int frame, float out[4]) const {
    // Frames are 1-based; an unknown frame or an unsized sheet gives all zeros instead of reading
    // outside the list.
    if (frame < 1 || frame > int(frames.size()) || content_w <= 0 || content_h <= 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const SheetFrame& f = frames[size_t(frame - 1)];
    // Half a file pixel in from each edge, so that filtering never reaches the next frame.
    double ix = pixel_w > 0 ? 0.5 * content_w / pixel_w : 0, iy = pixel_h > 0 ? 0.5 * content_h / pixel_h : 0;
    // The inset stops at half the frame, so a very small frame collapses to its centre and its
    // edges never cross.
    ix = std::min(ix, f.width / 2);
    iy = std::min(iy, f.height / 2);
    out[0] = float((f.x + ix) / content_w);
    out[1] = float((f.y + iy) / content_h);
    out[2] = float((f.x + f.width - ix) / content_w);
    out[3] = float((f.y + f.height - iy) / content_h);
}

std::shared_ptr<ImageSheet> new_image_sheet(std::string_view file, std::vector<SheetFrame> frames, double cw,
                                            double ch) {
    auto sh = load_sheet(file, cw, ch);
    if (sh) sh->frames = std::move(frames);
    return sh;
}

std::shared_ptr<ImageSheet> new_image_sheet_grid(std::string_view file, double fw, double fh, int num_frames, double cw,
                                                 double ch) {
    auto sh = load_sheet(file, cw, ch);
    // Without a usable frame size the sheet is returned with no frames; a null sheet passes
    // through as null.
    if (!sh || fw <= 0 || fh <= 0) return sh;
    // The small term keeps a quotient that rounding left just below a whole number from losing a
    // column or row.
    int cols = int(std::floor(sh->content_w / fw + 1e-9)), rows = int(std::floor(sh->content_h / fh + 1e-9));
    int n = num_frames > 0 ? std::min(num_frames, cols * rows) : cols * rows;
    // Row by row: with 4 columns of 64 x 64 frames, k = 5 lands in column 1, row 1, at (64, 64). A
    // `num_frames` above what fits was already capped.
    for (int k = 0; k < n; ++k) sh->frames.push_back({(k % cols) * fw, (k / cols) * fh, fw, fh});
    return sh;
}

std::shared_ptr<ImageSheet> new_image_sheet(std::string_view file, const Value& o) {
    double cw = o.get("sheetContentWidth").as_number(0), ch = o.get("sheetContentHeight").as_number(0);
    if (o.get("frames").is_list()) {
        std::vector<SheetFrame> frames;
        for (const Value& f : o.get("frames").items())
            frames.push_back({f.get("x").as_number(), f.get("y").as_number(), f.get("width").as_number(),
                              f.get("height").as_number()});
        return new_image_sheet(file, std::move(frames), cw, ch);
    }
    return new_image_sheet_grid(file, o.get("width").as_number(), o.get("height").as_number(),
                                o.get("numFrames").as_int(0), cw, ch);
}

std::vector<SpriteSequence> sprite_sequences(const Value& data) {
    std::vector<SpriteSequence> out;
    auto one = [&](const Value& d) {
        if (!d.is_record()) return;
        SpriteSequence s;
        s.name = d.get("name").as_text("default");
        s.start = d.get("start").as_int(1);
        // At least one frame, whatever the data says.
        s.count = std::max(1, d.get("count").as_int(1));
        for (const Value& f : d.get("frames").items()) s.frames.push_back(f.as_int(1));
        s.time = d.get("time").as_number(0);
        // `loopCount` wins over `loop_count` when both are present; a negative count becomes 0,
        // which plays without end.
        s.loop_count = std::max(0, d.has("loopCount") ? d.get("loopCount").as_int(0) : d.get("loop_count").as_int(0));
        out.push_back(std::move(s));
    };
    if (data.is_list())
        for (const Value& d : data.items()) one(d);
    else
        one(data);
    return out;
}

// ---------------------------------------------------------------------------------------------

SpriteObject::SpriteObject(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences)
    : sheet_(std::move(sheet)), seqs_(std::move(sequences)) {
    if (seqs_.empty() && sheet_) {
        // Without sequences the sprite shows the sheet's frames in order.
        SpriteSequence all;
        all.name = "default";
        all.count = std::max(1, int(sheet_->frames.size()));
        seqs_.push_back(all);
    }
}

// Stops silently, without an event, and rewinds even when the name is already current. With
// duplicate names the first match wins.
bool SpriteObject::set_sequence(std::string_view name) {
    for (size_t i = 0; i < seqs_.size(); ++i) {
        if (seqs_[i].name != name) continue;
        seq_ = i;
        frame_ = 1;
        elapsed_ = 0;
        playing_ = false;
        ended_ = false;
        return true;
    }
    return false;
}

const std::string& SpriteObject::sequence() const {
    static const std::string none;
    return seqs_.empty() ? none : seqs_[seq_].name;
}

// At least 1 once a sequence exists, because `frame_ms` and `update` divide by it.
int SpriteObject::num_frames() const { return seqs_.empty() ? 0 : std::max(1, seqs_[seq_].length()); }

int SpriteObject::sheet_frame() const { return seqs_.empty() ? 1 : seqs_[seq_].sheet_frame(frame_); }

double SpriteObject::frame_ms() const {
    if (seqs_.empty()) return 1000.0 / 30.0;
    const auto& s = seqs_[seq_];
    return s.time > 0 ? s.time / num_frames() : 1000.0 / 30.0;
}

void SpriteObject::play() {
    if (playing_ || seqs_.empty() || removed()) return;
    // Only a run that reached its end rewinds; after a pause, `elapsed_` is kept and play goes on
    // from there.
    if (ended_) {
        ended_ = false;
        elapsed_ = 0;
        frame_ = 1;
    }
    playing_ = true;
    resumed_at_ = rt().now_ms();
    // `shared_from_this` needs the sprite to be owned by a shared_ptr, as `new_sprite` arranges.
    rt().module<SpriteClock>().add(std::static_pointer_cast<SpriteObject>(shared_from_this()));
    emit("began");
}

void SpriteObject::pause() {
    if (!playing_) return;
    // Banks the time since the last update without recomputing the frame, so the next update after
    // a resume accounts for it.
    elapsed_ += rt().now_ms() - resumed_at_;
    playing_ = false;
}

void SpriteObject::set_frame(int f) {
    if (seqs_.empty()) return;
    frame_ = std::clamp(f, 1, num_frames());
    // Places the clock at the start of that frame: with 100 ms a frame, frame 3 sets 200 ms. Loops
    // already played are forgotten, so a limited sequence counts its loops afresh.
    elapsed_ = (frame_ - 1) * frame_ms();
    resumed_at_ = rt().now_ms();
    ended_ = false;
}

void SpriteObject::update(double now) {
    if (!playing_) return;
    elapsed_ += now - resumed_at_;
    resumed_at_ = now;
    int len = num_frames();
    // The frame comes from total time, so a late tick skips frames instead of slowing down. With 4
    // frames of 100 ms and 2 loops, 550 ms gives idx 5, loop 1, frame 2; at 800 ms loop is 2 and
    // the run ends on frame 4. The small term absorbs rounding at exact frame boundaries.
    long idx = long(std::floor(elapsed_ / frame_ms() + 1e-9));
    long loop = idx / len;
    int loops = seqs_[seq_].loop_count;
    int before = frame_;
    if (loops > 0 && loop >= loops) {
        frame_ = len;
        // The state is final before the events go out, so a listener sees the sprite stopped and
        // can play it again from "ended".
        playing_ = false;
        ended_ = true;
        if (frame_ != before) emit("next");
        emit("ended");
        return;
    }
    frame_ = int(idx % len) + 1;
    // At most one event per update, however many frames were skipped. A smaller frame number means
    // the sequence wrapped; a single-frame sequence never changes frame and so sends neither.
    if (frame_ != before) emit(frame_ < before ? "loop" : "next");
}

void SpriteObject::emit(const char* phase) {
    if (!listener) return;
    SpriteEvent e{phase, sequence(), frame_};
    // Calls a copy, since the listener may replace or clear `listener` while it runs.
    auto fn = listener;
    rt().guarded([&] { fn(e); });
}

double SpriteObject::width() const {
    // A set width of 0 or less falls back to the current frame's, so the size can change from
    // frame to frame.
    if (w_ > 0 || !sheet_) return w_;
    int k = sheet_frame();
    return k >= 1 && k <= int(sheet_->frames.size()) ? sheet_->frames[size_t(k - 1)].width : 0;
}

double SpriteObject::height() const {
    if (h_ > 0 || !sheet_) return h_;
    int k = sheet_frame();
    return k >= 1 && k <= int(sheet_->frames.size()) ? sheet_->frames[size_t(k - 1)].height : 0;
}

void SpriteObject::describe(Value& out) const {
    if (sheet_) out.set("file", sheet_->file);
    out.set("sequence", sequence());
    out.set("frame", frame_);
    out.set("isPlaying", playing_);
}

void SpriteObject::draw(Renderer& r, const Affine& m, float alpha) const {
    if (!sheet_) return;
    SDL_Texture* t = r.texture_for(sheet_->resolved);
    if (!t) return;
    float uv[4];
    sheet_->uv(sheet_frame(), uv);
    r.draw_texture(t, m, local_box(), uv, fill, alpha, blendMode);
}

std::shared_ptr<SpriteObject> new_sprite(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences,
                                         Group* parent) {
    // A sheet that failed to load can be passed straight in; the result is null and nothing is
    // placed.
    if (!sheet) return nullptr;
    auto s = std::make_shared<SpriteObject>(std::move(sheet), std::move(sequences));
    place(s, parent);
    return s;
}

}  // namespace eng
