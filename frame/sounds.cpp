/*
 * Keeps the game's sounds under short keys and plays them on mixer channels. A table built on
 * first use turns the keys into file names and volumes; load() fills the store of handles from it
 * and reads the two on/off flags from the session. Effects pass through the sound flag and take a
 * free channel, while music has its channel recorded under "bgMusic", which the toggle, stop and
 * the next track rely on. Call load() before playing: until then effects are off and the store
 * lacks the music and button sounds.
 */
#include "frame/sounds.hpp"

#include <algorithm>

#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/toggle.hpp"
#include "frame/utils.hpp"

namespace sounds {

namespace {

// Base names (the folder and the target's suffix are added) and volumes.
struct Entry {
    const char* key;
    // Null marks an entry whose file name with_table() gives in full, without the target's suffix.
    const char* base;
    double volume;
};
constexpr Entry kTable[] = {
    {"step_complete", "full1", 1},
    {"woosh_in", "woosh_in", 1},
    {"woosh_out", "woosh_out", 1},
    {"open_mouth", "open_mouth2", 1},
    {"give_hi5_1", "high_five", 1},
    {"give_hi5_2", "high_five1", 1},
    {"give_hi5_3", "high_five2", 1},
    {"hi5", "hand_clap", 1},
    {"auu", "au5", 1},
    {"no_no", "sc8_food_ne", 1},
    {"njam_njam", "sc8_am_am", 1},
    {"sad", "ouu", 1},
    {"bush", "sc1_bush", 1},
    {"dialog", "snd_generic", 1},
    {"thermometer_in", "sc2_termometer_in", 1},
    {"temp_up", "sc2_termometer_up", 1},
    {"temp_down", "sc2_termometer_down", 1},
    {"drop", "sc2_tear_drop", 1},
    {"icepack", "sc2_obkladek_01", 1},
    {"syrup", "sc2_syrup_eat", 1},
    {"syrup_select", "sc2_bootle_pick", 1},
    {"drop_glass", "sc3_glass_off", 1},
    {"drop_thorn", "sc3_trn_off", 1},
    {"drop_branch", "sc3_vejica_off", 1},
    {"drop_caterpillar", "sc3_gosenica_off", 1},
    {"cotton_stick", "sc3_vata_stick", 1},
    {"bug_spray", "sc3_spray1", 1},
    {"balm", "sc3_kremica", 1},
    {"balm_spread", "sc3_kremica_in", 1},
    {"tweezers", "sc3_pinceta_grab", 1},
    {"plate_in", "sc6_plate_in", 1},
    {"plate_out", "sc6_plate_out", 1},
    {"tick", "sc3_klop_plop", 1},
    {"ear_ambient", "sc4_ear_amb", 1},
    {"light_switch", "sc4_light_switch", 1},
    {"ear_germ_squish_1", "sc4_squish", 1},
    {"ear_germ_squish_2", "sc4_squish1", 1},
    {"ear_germ_squish_3", "sc4_squish2", 1},
    {"ear_evils", "sc4_ear_evils", 1},
    {"cotton_snap", "sc2_vata_in", 1},
    {"shelf", "sc4_vata_polica_in1", 1},
    {"magnifier", "sc5_magnifier2", 1},
    {"mouth_spray", nullptr, 1},  // a .wav on every target, below
    {"tongue_small", "cs5_tongue_small1", 1},
    {"tongue", "cs5_tongue_au", 1},
    {"germ_jump_2", "cs5_zlobci1", 0.3},
    {"germ_jump_3", "cs5_zlobci2", 0.3},
    {"germ_jump_4", "cs5_zlobci3", 0.3},
    {"mouth_germ_splash_2", "cs5_zlobec_zmazek1", 1},
    {"mouth_germ_splash_3", "cs5_zlobec_zmazek2", 1},
    {"mouth_germ_splash_4", "cs5_zlobec_zmazek3", 1},
    {"mouth_germ_splash_5", "cs5_zlobec_zmazek4", 1},
    {"ultrasound_on", "sc8_us_beep", 0.5},
    {"ultrasound", "sc8_us_bubbling2", 1},
    {"hook_stretch", "sc7_lifter_move", 1},
    {"hook_grab", "sc7_lifter_grab", 1},
    {"hook_crush", "sc7_candy_crush", 1},
    {"hook_empty", "sc7_lifter_empty", 1},
    {"hook_start", "sc7_lifter_start", 1},
};
constexpr const char* kFolder = "sfx/";

// One bank per runtime module. The table holds definitions and outlives destroy(); the store holds
// the loaded handles, which destroy() releases.
struct Bank {
    bool loaded = false;
    bool destroyed = false;
    bool sound_on = false;
    bool music_on = true;
    bool table_built = false;
    std::vector<std::pair<std::string, SoundDef>> table;
    std::map<std::string, eng::SoundHandle> store;
    eng::Value channels = eng::Value::record();
};
Bank& bank() { return eng::rt().module<Bank>(); }

void log(const std::string& m) { utils::debug_log("SOUNDS", m); }

// Gives the bank with its table filled. The suffix is read once, at the first call, so a later
// change of suffix does not reach the file names.
Bank& with_table() {
    Bank& b = bank();
    if (!b.table_built) {
        b.table_built = true;
        const std::string suffix = utils::get_sfx_suffix();
        for (const Entry& e : kTable) {
            std::string file =
                e.base ? std::string(kFolder) + e.base + suffix : std::string(kFolder) + "cs5_spray1.wav";
            b.table.push_back({e.key, SoundDef{file, e.volume}});
        }
    }
    return b;
}

// Writes the same session keys that load() reads, so a switch set by the player holds in the next
// run.
void save_flag(const char* key, bool on) {
    frame::session().set(key, on);
    utils::saveSession();
}

}  // namespace

const std::vector<std::pair<std::string, SoundDef>>& sounds_def() { return with_table().table; }

// Searches in table order and gives null for an unknown key. The pointer leads into the table,
// which is not altered once built, so it stays valid.
const SoundDef* find_def(const std::string& key) {
    for (const auto& [k, d] : sounds_def())
        if (k == key) return &d;
    return nullptr;
}

const std::map<std::string, eng::SoundHandle>& loaded_sounds() { return bank().store; }

// Null means either an unknown key or a load that gave no handle; callers treat both as not
// loaded.
eng::SoundHandle sound(const std::string& key) {
    auto& s = bank().store;
    auto it = s.find(key);
    return it == s.end() ? nullptr : it->second;
}

eng::Value& channels() { return bank().channels; }

// 0 stands for no recorded music, which callers test before they touch a channel.
int bg_music_channel() { return bank().channels["bgMusic"].as_int(0); }

// Works once per bank: the loaded flag is not cleared by destroy(), so a later call returns at
// once.
void load() {
    Bank& b = bank();
    if (b.loaded) return;
    b.loaded = true;
    // Effects count as on only for true; music as off only for false (a missing key plays it).
    const eng::Value& s = frame::session();
    b.sound_on = s["sound"].is_true();
    b.music_on = !(s["music"].is_bool() && !s["music"].as_bool());
    b.channels = eng::Value::record();
    with_table();
    auto& a = eng::audio();
    const std::string suffix = utils::get_sfx_suffix();
    // These two keys are not in the table, so load_sound() cannot fetch them later and find_def()
    // has no volume for them.
    b.store["button_sound"] = a.load(std::string(kFolder) + "snd_generic" + suffix);
    b.store["bg_music"] = a.load(std::string(kFolder) + "bg_music" + suffix);
    a.reserve_channels(2);
    a.set_master_volume(1);
    for (const auto& [key, def] : b.table) b.store[key] = a.load(def.filename);
    log("loaded " + std::to_string(b.store.size()) + " sounds");
}

// Loads a single table entry on demand. A failed load is not stored, so the next request tries
// again.
void load_sound(const std::string& name) {
    Bank& b = with_table();
    if (b.destroyed || sound(name)) return;
    if (const SoundDef* d = find_def(name)) {
        if (auto h = eng::audio().load(d->filename)) b.store[name] = h;
    }
}

int bgMusic(const std::string& name, double volume) {
    Bank& b = bank();
    auto& a = eng::audio();
    // The old track fades out over 1000 while the new one fades in over 3000, so the two overlap
    // instead of leaving a gap.
    if (int old = bg_music_channel()) {
        if (a.is_playing(old))
            a.fade_out(old, 1000);
        else
            a.stop(old);
    }
    int ch = a.find_free_channel();
    a.set_volume(ch, volume);
    int played =
        ch ? a.play(sound(name), eng::PlayOptions().with_channel(ch).with_loops(-1).with_fade_in(3000).with_key(name))
           : 0;
    if (played) {
        b.channels.set("bgMusic", played);
        a.set_music_channel(played);
        // With music off the track is still started and then paused, so that toggleMusic(true) has
        // a channel to resume.
        if (!b.music_on) a.pause(played);
    }
    log("bgMusic " + name + " on channel " + std::to_string(ch));
    return ch;
}

int buttonSound(double volume) {
    Bank& b = bank();
    if (!b.sound_on) return 0;
    auto& a = eng::audio();
    int ch = a.find_free_channel();
    if (!ch) return 0;
    a.set_volume(ch, volume);
    return a.play(sound("button_sound"), eng::PlayOptions().with_channel(ch).with_key("button_sound"));
}

// Returns the channel from the mixer, or 0 when effects are off, the sound cannot be loaded or no
// channel is free.
int play_sound(const std::string& name, std::optional<double> volume, int loops) {
    Bank& b = bank();
    if (!b.sound_on) return 0;
    if (!sound(name)) load_sound(name);
    eng::SoundHandle h = sound(name);
    if (!h) return 0;
    // A volume from the caller wins, even 0; then the table's, then 1. "germ_jump_2" without a
    // volume plays at 0.3, "button_sound" at 1.
    double v = 1;
    if (volume)
        v = *volume;
    else if (const SoundDef* d = find_def(name))
        v = d->volume;
    auto& a = eng::audio();
    int ch = a.find_free_channel();
    if (!ch) return 0;
    a.set_volume(ch, v);
    return a.play(h, eng::PlayOptions().with_channel(ch).with_loops(loops).with_key(name));
}

// Pauses rather than stops, so the track goes on from where it was. Without recorded music just
// the flag changes, and bgMusic() obeys it later.
bool toggleMusic(bool state) {
    Bank& b = bank();
    int ch = bg_music_channel();
    if (state) {
        if (ch) eng::audio().resume(ch);
        b.music_on = true;
    } else {
        if (ch) eng::audio().pause(ch);
        b.music_on = false;
    }
    save_flag("music", b.music_on);
    return b.music_on;
}

bool toggleMusic(const toggle::Toggle& button) { return toggleMusic(button.state); }

// Effects already playing run on; the flag is tested when a new one is about to start.
bool toggleSound(bool state) {
    Bank& b = bank();
    b.sound_on = state;
    save_flag("sound", b.sound_on);
    return b.sound_on;
}

bool toggleSound(const toggle::Toggle& button) { return toggleSound(button.state); }

bool music_on() { return bank().music_on; }
bool sound_on() { return bank().sound_on; }

// Stops the channels from the given number up to the last: from 3 leaves 1 and 2 alone, and 0 acts
// like 1. With keep_music the recorded music channel is passed over; when none is recorded its
// number is 0, which the loop does not reach.
void stop(int from, bool keep_music) {
    int music = bg_music_channel();
    // Channel 0 would mean every channel to the mixer: start at 1.
    for (int c = std::max(1, from); c <= eng::kAudioChannels; ++c) {
        if (keep_music && c == music) continue;
        eng::audio().stop(c);
    }
}

void destroy() {
    Bank& b = bank();
    b.channels = eng::Value::record();
    eng::audio().set_music_channel(0);
    // Channels are stopped before the handles are released, so that none is still playing a sound
    // being let go.
    for (int c = 1; c <= eng::kAudioChannels; ++c) eng::audio().stop(c);
    for (auto& [key, h] : b.store)
        if (h) eng::audio().release(h);
    b.store.clear();
    // Keeps load_sound() from filling the emptied store again when play_sound() is called
    // afterwards; such a call returns 0.
    b.destroyed = true;
}

}  // namespace sounds
