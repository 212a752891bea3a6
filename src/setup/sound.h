// The sound window's settings: devices, volumes, sample rate conversion,
// music-pack, GUS, Timidity and Windows MIDI settings, and the old DOS
// sound-card values carried through the files.
#pragma once

#include "config/m_config.h"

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
