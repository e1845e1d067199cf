// The desktop build: a resizable portrait window, the mouse as the finger, keys by name.
#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "app/alert_modal.hpp"
#include "app/driver.hpp"
#include "app/game.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

namespace app {

namespace {

// Window points to content units (the renderer may have more pixels than the window has points).
eng::Point to_content(SDL_Window* win, SDL_Renderer* r, int wx, int wy) {
    int ww, wh, pw, ph;
    SDL_GetWindowSize(win, &ww, &wh);
    SDL_GetRendererOutputSize(r, &pw, &ph);
    // Scales points to pixels first, then pixels to content. With a 400-point window on 800
    // pixels, x 100 becomes pixel 200; at scale 2 and origin 0 that is content x 100. The max
    // keeps a window of zero size from dividing by zero.
    double px = wx * double(pw) / std::max(1, ww), py = wy * double(ph) / std::max(1, wh);
    const auto& m = eng::stage().metrics();
    return {px / m.scale + m.origin_x, py / m.scale + m.origin_y};
}

// Lower-cases SDL's name for the key, so "Left" becomes "left"; only backspace gets a different
// word.
std::string key_name(SDL_Keycode k) {
    std::string n = SDL_GetKeyName(k);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (n == "escape") return "escape";
    if (n == "backspace") return "deleteBack";
    return n;
}

}  // namespace

// The order of the set-up matters: the runtime is reset first, the window then gives the real
// pixel size, the stage takes that size, and only then does the game start and lay itself out.
// Returns 1 when no window can be opened, 0 after a normal end.
int run_window(const Options& o) {
    auto cfg = runtime_config(o);
    auto& rt = eng::Runtime::reset(cfg);
    eng::console().echo = true;
    auto screen = eng::Screen::window(cfg.screen_w, cfg.screen_h, "Mivoria");
    if (!screen) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = screen->sdl_window();
    SDL_Renderer* sdl = screen->renderer()->sdl();
    int pw, ph;
    // The renderer's pixel size may differ from the requested window size on a dense display, so
    // the stage is given the measured one.
    SDL_GetRendererOutputSize(sdl, &pw, &ph);
    eng::stage().set_screen(pw, ph);
    install_alert_modal();
    start_game(o);

    bool running = true;
    // Stands for the finger being down: motion without it is no touch, and a release without a
    // press is ignored.
    bool mouse_down = false;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    // Real time in milliseconds that has not yet been turned into frames.
    double pending = 0;
    while (running) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    // Sent while the runtime still exists. The rest of this pass still runs, so
                    // queued events and a few frames can follow the exit event.
                    rt.guarded([&] { rt.events.system("applicationExit"); });
                    running = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        SDL_GetRendererOutputSize(sdl, &pw, &ph);
                        eng::stage().set_screen(pw, ph);
                    } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                        rt.guarded([&] { rt.events.system("applicationSuspend"); });
                    } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) {
                        rt.guarded([&] { rt.events.system("applicationResume"); });
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT) {
                        mouse_down = true;
                        auto p = to_content(win, sdl, ev.button.x, ev.button.y);
                        eng::stage().touch(eng::TouchPhase::Began, p.x, p.y);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouse_down) {
                        auto p = to_content(win, sdl, ev.motion.x, ev.motion.y);
                        eng::stage().touch(eng::TouchPhase::Moved, p.x, p.y);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && mouse_down) {
                        mouse_down = false;
                        auto p = to_content(win, sdl, ev.button.x, ev.button.y);
                        eng::stage().touch(eng::TouchPhase::Ended, p.x, p.y);
                    }
                    break;
                case SDL_KEYDOWN:
                    // Repeats from a held key are dropped, so holding it gives one Down and, at
                    // release, one Up.
                    if (!ev.key.repeat)
                        rt.guarded([&] { rt.events.key(key_name(ev.key.keysym.sym), eng::KeyPhase::Down); });
                    break;
                case SDL_KEYUP:
                    rt.guarded([&] { rt.events.key(key_name(ev.key.keysym.sym), eng::KeyPhase::Up); });
                    break;
                default:
                    break;
            }
        }
        // Fixed 60 fps steps on the real clock, at most five to catch up after a stall.
        Uint64 now = SDL_GetPerformanceCounter();
        // Dividing by the counter's frequency gives milliseconds: 200000 ticks at 10 MHz add 20
        // ms, enough for one step of about 16.7, and the remaining 3.3 wait for the next pass.
        pending += double(now - last) * 1000.0 / double(freq);
        last = now;
        int steps = 0;
        while (pending >= eng::Runtime::kFrameMs && steps < 5) {
            // Game time moves by exactly one frame a step, whatever the real delay was.
            rt.run_frame(rt.now_ms() + eng::Runtime::kFrameMs);
            pending -= eng::Runtime::kFrameMs;
            ++steps;
        }
        // Drops the backlog, so a stall of ten seconds costs five steps, about 83 ms of game time,
        // instead of a long fast run.
        if (steps == 5) pending = 0;
        // A frame with no step would show the same picture again: draw only after one ran.
        if (steps > 0)
            screen->present();
        else
            SDL_Delay(1);
    }
    // SDL_Quit comes last, because the screen's window and renderer must be destroyed while SDL is
    // still running.
    screen.reset();
    eng::Runtime::reset();
    SDL_Quit();
    return 0;
}

}  // namespace app
