// The sound window's settings: devices, volumes, sample rate conversion,
// music-pack, GUS, Timidity and Windows MIDI settings, and the old DOS
// sound-card values carried through the files; and the "Sound
// configuration" window that edits them.
#pragma once

#include <string>

#include "config/m_config.h"
#include "tallowmere/tallowmere.h"

// snd_sfxdevice values the window offers; others read from a file are kept.
enum : int {
    SFX_DEVICE_NONE = 0,
    SFX_DEVICE_PC_SPEAKER = 1,
    SFX_DEVICE_DIGITAL = 3,
};

// snd_musicdevice values the window offers; others read from a file are kept.
enum : int {
    MUSIC_DEVICE_NONE = 0,
    MUSIC_DEVICE_OPL = 3,
    MUSIC_DEVICE_GUS = 5,
    MUSIC_DEVICE_NATIVE_MIDI = 8,
};

extern int snd_sfxdevice;
extern int snd_musicdevice;
extern int snd_channels;
extern int snd_samplerate;
extern int sfx_volume;
extern int music_volume;
extern int use_libsamplerate;
extern float libsamplerate_scale;
extern int gus_ram_kb;
extern config_string_t gus_patch_path;
extern config_string_t music_pack_path;
extern config_string_t timidity_cfg_path;
extern config_string_t winmm_midi_device;
extern int winmm_complevel;
extern int winmm_reset_type;
extern int winmm_reset_delay;
extern int snd_sbport, snd_sbirq, snd_sbdma, snd_mport;
extern int snd_maxslicetime_ms;
extern config_string_t snd_musiccmd;
extern config_string_t snd_dmxoption;
extern int snd_cachesize;
extern int opl_io_port;
extern int snd_pitchshift;
extern int voice_volume; // Strife
extern int show_talk;    // Strife

// Binds the sound settings of the current game, then gives the paths and
// the game-dependent values their defaults.
void BindSoundSettings();

// The native-MIDI device list: entry 0 is always the mapper, then at most 19
// attached devices in id order. Rebuilt each time the window opens, when
// midi_device_index becomes the entry winmm_midi_device names (0 when none
// does) and winmm_midi_device that entry's text.
constexpr int kMidiDeviceEntries = 20;
constexpr const char *kMidiMapperName = "Microsoft MIDI Mapper";
extern std::string midi_device_names[kMidiDeviceEntries];
extern int midi_device_count; // entries in use, at least 1 once built
extern int midi_device_index;

// The OPL chip the drop-down shows: 0 OPL2, 1 OPL3. Worked out from
// snd_dmxoption each time the window opens; choosing one rewrites it.
extern int opl_chip_type;

// "Sound configuration": the sound-effects and music devices with the
// options of the chosen ones, and the "Music Packs" action (key m) that opens
// the music-pack folder. A "pressed" handler of the main menu.
void OpenSoundWindow(tui_widget_t *widget, void *user_data);
