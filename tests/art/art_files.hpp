// Reading the built art back for the art checks: a picture as byte-ordered RGBA, and its "-hd" twin's name.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

namespace art_files {

inline const std::string kRes = MIVORIA_BINARY_DIR "/res/";

struct Picture {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s{nullptr, SDL_FreeSurface};
    bool has_alpha = false;  // the file itself has an alpha channel
    explicit operator bool() const { return s != nullptr; }
    int w() const { return s->w; }
    int h() const { return s->h; }
    const Uint8* px(int x, int y) const { return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4; }
};

// A PNG under the resource root, converted to RGBA so pixels can be read directly; empty when unreadable.
inline Picture load(const std::string& rel) {
    Picture out;
    SDL_Surface* raw = IMG_Load((kRes + rel).c_str());
    if (!raw) return out;
    out.has_alpha = raw->format->Amask != 0;
    out.s.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    return out;
}

inline std::string hd(const std::string& rel) { return rel.substr(0, rel.size() - 4) + "-hd.png"; }

}  // namespace art_files
