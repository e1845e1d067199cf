// The least a program can do to show the game's first frame: SDL's video offscreen (as the
// headless game), the OpenGL renderer drawing into a target texture of the screen's size, the
// audio device opened as the game opens it (SDL_mixer, 32 channels), one frame drawn, read back
// and saved. The benchmarks run it beside the game to tell the game's own start time and memory
// from what SDL, the GL driver and the mixer cost anyway.
//
//   mivoria_bare [--screen WxH] [--png FILE]
// prints {"VmHWM_kb": N, "VmRSS_kb": N, "audio": "driver or none"} on standard output.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long status_kb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int w = 360, h = 640;
    const char* png = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--screen") == 0 && std::sscanf(argv[i + 1], "%dx%d", &w, &h) != 2) return 2;
        if (std::strcmp(argv[i], "--png") == 0) png = argv[i + 1];
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* win = SDL_CreateWindow("bare", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* r =
        win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    if (!r) return 1;
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(r, target);

    const char* audio = "none";
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
        Mix_AllocateChannels(32);
        audio = SDL_GetCurrentAudioDriver();
    }

    SDL_SetRenderDrawColor(r, 40, 90, 160, 255);
    SDL_RenderClear(r);
    SDL_Vertex v[3] = {{{0, 0}, {255, 200, 0, 255}, {0, 0}},
                       {{float(w), 0}, {0, 200, 255, 255}, {0, 0}},
                       {{0, float(h)}, {255, 0, 200, 255}, {0, 0}}};
    SDL_RenderGeometry(r, nullptr, v, 3, nullptr, 0);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
    if (png) IMG_SavePNG(s, png);
    SDL_FreeSurface(s);

    std::printf("{\"VmHWM_kb\": %ld, \"VmRSS_kb\": %ld, \"audio\": \"%s\"}\n", status_kb("VmHWM:"), status_kb("VmRSS:"),
                audio);
    std::fflush(stdout);
    Mix_CloseAudio();
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
