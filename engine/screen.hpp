// Where frames are drawn: a real window (the SDL backend) or an offscreen GL surface (headless,
// made on the first screenshot). Both use the same Renderer, so they show the same picture.
#pragma once
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class Renderer;

class Screen {
  public:
    ~Screen();
    // Headless: no window until a frame must be drawn.
    static std::unique_ptr<Screen> headless();
    static std::unique_ptr<Screen> window(int w, int h, const std::string& title);

    bool ready();                             // makes the GL context when needed
    bool screenshot(const std::string& png);  // renders the current frame and saves it
    void present();                           // window: draw and show the frame
    Renderer* renderer() { return renderer_.get(); }
    SDL_Window* sdl_window() const { return window_; }

  private:
    Screen() = default;
    bool headless_ = true;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* target_ = nullptr;
    int target_w_ = 0, target_h_ = 0;
    std::unique_ptr<Renderer> renderer_;
    bool failed_ = false;
};

// Makes sure SDL's video subsystem is up (offscreen when headless); safe to call often.
bool init_video(bool headless);

}  // namespace eng
