#include "frame/sounds.hpp"

#include "engine/audio.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/utils.hpp"

namespace sounds {

namespace {
struct Bank {
    bool loaded = false;
    bool sound_on = false;
    bool music_on = true;
    eng::SoundHandle music;
    int music_channel = 0;
};
Bank& bank() { return eng::rt().module<Bank>(); }
}  // namespace

void load() {
    Bank& b = bank();
    if (b.loaded) return;
    b.loaded = true;
    const eng::Value& s = frame::session();
    b.sound_on = s["sound"].is_true();
    b.music_on = !(s["music"].is_bool() && !s["music"].as_bool());
    eng::audio().reserve_channels(2);
    eng::audio().set_master_volume(1);
    b.music = eng::audio().load("sfx/bg_music" + utils::get_sfx_suffix());
}

void bgMusic(const std::string& key, double volume) {
    Bank& b = bank();
    if (!b.music) return;
    auto& a = eng::audio();
    int ch = a.find_free_channel();
    if (ch == 0) return;
    a.set_volume(ch, volume);
    ch = a.play(b.music, eng::PlayOptions().with_channel(ch).with_loops(-1).with_fade_in(3000).with_key(key));
    b.music_channel = ch;
    a.set_music_channel(ch);
    if (ch && !b.music_on) a.pause(ch);
}

int bg_music_channel() { return bank().music_channel; }

}  // namespace sounds
