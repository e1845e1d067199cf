// The game's one sound bank: every sound of the game by its key, the background music, the
// button click, the player's music and effects switches (kept in the session) and channel stops.
// Loaded once by the start-up after the session exists; lives for the run.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/value.hpp"

namespace toggle {
class Toggle;
}

namespace sounds {

struct SoundDef {
    std::string filename;  // full file name under the resource root ("sfx/full1.ogg")
    double volume = 1;
};

// The sound table, key -> file and volume, in the table's own order. Built on first use with the
// current target's suffix (".caf" on "itunes" and in the simulator, ".ogg" elsewhere).
const std::vector<std::pair<std::string, SoundDef>>& sounds_def();
const SoundDef* find_def(const std::string& key);

// The loaded-sound store: "button_sound", "bg_music" and every key of the table once loaded.
const std::map<std::string, eng::SoundHandle>& loaded_sounds();
eng::SoundHandle sound(const std::string& key);  // nullptr when not loaded

// channels: "bgMusic" holds the music's channel once it was started.
eng::Value& channels();
int bg_music_channel();  // channels.bgMusic, 0 before the music started

// Loads the bank: the session's switches, the table, every sound, two reserved channels,
// master volume 1. Runs once; later calls do nothing.
void load();

// Starts the background music (looping, 3 s fade-in) on a free channel and answers it; an older
// music channel fades out (or stops when it is not playing). Paused at once while music is off.
int bgMusic(const std::string& name = "bg_music", double volume = 1);
// The button click once; the channel, or 0 while effects are off.
int buttonSound(double volume = 1);
// A named sound once plus `loops` repeats; volume the argument, else the table's, else 1. The
// channel, or 0 while effects are off or when the name has no sound.
int play_sound(const std::string& name, std::optional<double> volume = std::nullopt, int loops = 0);
// Loads the table entry `name` when it exists and is not loaded yet.
void load_sound(const std::string& name);

// The player's switches: on exactly when the button's state is true; the session is written on
// every call. Both answer the new state.
bool toggleMusic(bool state);
bool toggleMusic(const toggle::Toggle& button);
bool toggleSound(bool state);
bool toggleSound(const toggle::Toggle& button);
bool music_on();
bool sound_on();

// Stops channels from..32, leaving the music alone with keep_music.
void stop(int from = 1, bool keep_music = false);
// Releases the whole bank (nothing in the game calls it).
void destroy();

}  // namespace sounds
