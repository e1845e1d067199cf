#include "engine/screen.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace eng {

bool init_video(bool headless) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL turns SIGINT and SIGTERM into a quit event for the window's loop to read. Nothing reads
    // SDL's events headless, so there the signals keep their default and stop the process.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, headless ? "1" : "0");
    // SDL's OpenGL renderer everywhere: it has the custom blend modes the masks need.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    // Keep the GL library loaded for the whole run: SDL would unload it with the last window,
    // and leak reports inside an unloaded driver cannot be told apart from our own.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

Screen::~Screen() {
    renderer_.reset();
    if (target_) SDL_DestroyTexture(target_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
}

std::unique_ptr<Screen> Screen::headless() {
    auto s = std::unique_ptr<Screen>(new Screen());
    s->headless_ = true;
    return s;
}

std::unique_ptr<Screen> Screen::window(int w, int h, const std::string& title) {
    auto s = std::unique_ptr<Screen>(new Screen());
    s->headless_ = false;
    if (!init_video(false)) return nullptr;
    s->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s->window_) return nullptr;
    s->sdl_ = SDL_CreateRenderer(s->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!s->sdl_) s->sdl_ = SDL_CreateRenderer(s->window_, -1, 0);
    if (!s->sdl_) return nullptr;
    s->renderer_ = std::make_unique<Renderer>(s->sdl_);
    return s;
}

bool Screen::ready() {
    if (renderer_) return true;
    if (failed_) return false;
    if (!init_video(true)) {
        failed_ = true;
        return false;
    }
    const Metrics& m = stage().metrics();
    window_ = SDL_CreateWindow("mivoria", 0, 0, m.pixel_w, m.pixel_h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (window_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_) {
        std::fprintf(stderr, "headless renderer: %s\n", SDL_GetError());
        failed_ = true;
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_);
    return true;
}

bool Screen::screenshot(const std::string& png) {
    if (!ready()) return false;
    const Metrics& m = stage().metrics();
    if (headless_) {
        if (!target_ || target_w_ != m.pixel_w || target_h_ != m.pixel_h) {
            if (target_) SDL_DestroyTexture(target_);
            target_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, m.pixel_w, m.pixel_h);
            target_w_ = m.pixel_w;
            target_h_ = m.pixel_h;
        }
        if (!target_) return false;
        SDL_SetRenderTarget(sdl_, target_);
        renderer_->render(stage());
        bool ok = renderer_->save_png(png, m.pixel_w, m.pixel_h);
        SDL_SetRenderTarget(sdl_, nullptr);
        return ok;
    }
    renderer_->render(stage());
    return renderer_->save_png(png, m.pixel_w, m.pixel_h);
}

void Screen::present() {
    if (!renderer_) return;
    renderer_->render(stage());
    SDL_RenderPresent(sdl_);
}

}  // namespace eng
