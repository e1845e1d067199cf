// The game's one sound bank. (Start-up loads it and starts the background music; the effects
// table arrives with the toolkit.)
#pragma once
#include <string>

#include "engine/value.hpp"

namespace sounds {

// Loads the bank: copies the session's flags, reserves two channels, loads the music.
void load();
// Starts the background music on its own channel, looping, with a 3 s fade-in; it stays paused
// while the session's music is off.
void bgMusic(const std::string& key, double volume);
// channels.bgMusic: the music's channel (0 before it started).
int bg_music_channel();

}  // namespace sounds
