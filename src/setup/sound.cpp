// The sound window's settings. The window itself joins this module.
#include "setup/sound.h"

#include "gamedata/game_mode.h"
#include "setup/mode.h"

int snd_sfxdevice = 3;   // digital sound effects
int snd_musicdevice = 3; // OPL
int snd_channels = 8;
int snd_samplerate = 44100;
int sfx_volume = 8;
int music_volume = 8;
int use_libsamplerate = 0;
float libsamplerate_scale = 0.65f;
int gus_ram_kb = 1024;
config_string_t gus_patch_path;
config_string_t music_pack_path;
config_string_t timidity_cfg_path;
config_string_t winmm_midi_device;
int winmm_complevel = 0;
int winmm_reset_type = 1;
int winmm_reset_delay = 0;
int snd_sbport = 0, snd_sbirq = 0, snd_sbdma = 0, snd_mport = 0;
int snd_maxslicetime_ms = 28;
// This text and the next are empty from the start, while the four paths get theirs in
// BindSoundSettings.
config_string_t snd_musiccmd = std::string();
config_string_t snd_dmxoption = std::string();
// 67108864 bytes, which fits an int.
int snd_cachesize = 64 * 1024 * 1024;
int opl_io_port = 0x388;
int snd_pitchshift = 0;
int voice_volume = 15;
int show_talk = 0;

// Registers the address of each variable under its name in the settings files, then assigns
// defaults. The assignments overwrite whatever the variables hold, so values must be loaded from
// the files after this call. The game must be chosen before it, because current_mission decides
// both what is bound and which defaults apply.
void BindSoundSettings() {
    M_BindInt("snd_sfxdevice", &snd_sfxdevice);
    M_BindInt("snd_musicdevice", &snd_musicdevice);
    M_BindInt("snd_channels", &snd_channels);
    M_BindInt("snd_samplerate", &snd_samplerate);
    M_BindInt("sfx_volume", &sfx_volume);
    M_BindInt("music_volume", &music_volume);
    M_BindInt("use_libsamplerate", &use_libsamplerate);
    M_BindFloat("libsamplerate_scale", &libsamplerate_scale);
    M_BindInt("gus_ram_kb", &gus_ram_kb);
    M_BindString("gus_patch_path", &gus_patch_path);
    M_BindString("music_pack_path", &music_pack_path);
    M_BindString("timidity_cfg_path", &timidity_cfg_path);
    M_BindString("winmm_midi_device", &winmm_midi_device);
    M_BindInt("winmm_complevel", &winmm_complevel);
    M_BindInt("winmm_reset_type", &winmm_reset_type);
    M_BindInt("winmm_reset_delay", &winmm_reset_delay);
    M_BindInt("snd_sbport", &snd_sbport);
    M_BindInt("snd_sbirq", &snd_sbirq);
    M_BindInt("snd_sbdma", &snd_sbdma);
    M_BindInt("snd_mport", &snd_mport);
    M_BindInt("snd_maxslicetime_ms", &snd_maxslicetime_ms);
    M_BindString("snd_musiccmd", &snd_musiccmd);
    M_BindString("snd_dmxoption", &snd_dmxoption);
    M_BindInt("snd_cachesize", &snd_cachesize);
    M_BindInt("opl_io_port", &opl_io_port);
    M_BindInt("snd_pitchshift", &snd_pitchshift);

    // For other games these two stay unbound and keep the values they were defined with.
    if (current_mission == MISSION_STRIFE) {
        M_BindInt("voice_volume", &voice_volume);
        M_BindInt("show_talk", &show_talk);
    }

    // Empty texts, so the files hold "" rather than nothing; an empty
    // music_pack_path later becomes the music-pack folder.
    music_pack_path = std::string();
    timidity_cfg_path = std::string();
    gus_patch_path = std::string();
    winmm_midi_device = std::string();

    const bool heretic_or_hexen =
        current_mission == MISSION_HERETIC || current_mission == MISSION_HEXEN;
    // Assigned for every game, not only Heretic and Hexen, so that a second call for another game
    // leaves nothing behind from the first.
    snd_pitchshift = heretic_or_hexen ? 1 : 0;
    if (heretic_or_hexen) {
        sfx_volume = 10;
        music_volume = 10;
    } else if (current_mission == MISSION_STRIFE) {
        // Each branch sets both volumes, so the values at their definitions do not outlast this
        // call.
        sfx_volume = 8;
        music_volume = 13;
    } else {
        sfx_volume = 8;
        music_volume = 8;
    }
}
