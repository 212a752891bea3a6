// The sound window and its settings.
#include "setup/core/sound.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "base/m_misc.h"
#include "gamedata/game_mode.h"
#include "platform/platform_midi.h"
#include "setup/core/mode.h"
#include "setup/launching/execute.h"
#include "setup/launching/execute_window.h"

// Holds the sound settings, ties them to their names in the configuration and builds the window
// that edits them. BindSoundSettings also sets starting values that depend on current_mission, so
// the game must be chosen before it runs, and saved values must be loaded after it or they would
// be overwritten. Most widgets work directly on the settings. The MIDI device and the OPL chip
// type instead go through list indexes, which are worked out from the settings when the window
// opens and carried back by the "changed" handlers.
int snd_sfxdevice = SFX_DEVICE_DIGITAL;
int snd_musicdevice = MUSIC_DEVICE_OPL;
int snd_channels = 8;
int snd_samplerate = 44100;
// This and music_volume hold only until BindSoundSettings gives them the game's own starting
// values.
int sfx_volume = 8;
int music_volume = 8;
int use_libsamplerate = 0;
float libsamplerate_scale = 0.65f;
int gus_ram_kb = 1024;
// These four paths and names start with no value at all, unlike snd_musiccmd, which starts as
// empty text; BindSoundSettings makes them empty text too.
config_string_t gus_patch_path;
config_string_t music_pack_path;
config_string_t timidity_cfg_path;
config_string_t winmm_midi_device;
int winmm_complevel = 0;
int winmm_reset_type = 1;
int winmm_reset_delay = 0;
int snd_sbport = 0, snd_sbirq = 0, snd_sbdma = 0, snd_mport = 0;
int snd_maxslicetime_ms = 28;
config_string_t snd_musiccmd = std::string();
config_string_t snd_dmxoption = std::string();
int snd_cachesize = 64 * 1024 * 1024;
int opl_io_port = 0x388;
int snd_pitchshift = 0;
// Bound only for Strife, as is show_talk; for the other games neither is tied to a configuration
// name.
int voice_volume = 15;
int show_talk = 0;

namespace {

// The sound options only some games have, bound and shown by one rule.
bool GameHasPCSpeaker() {
    return current_mission == MISSION_DOOM || current_mission == MISSION_STRIFE;
}
// Decides only whether the check box is shown; snd_pitchshift itself is bound for every game.
bool GameHasPitchShift() {
    return current_mission == MISSION_DOOM || current_mission == MISSION_HERETIC ||
           current_mission == MISSION_HEXEN;
}
bool GameHasVoices() {
    return current_mission == MISSION_STRIFE;
}

} // namespace

void BindSoundSettings() {
    // The texts are the names used in the configuration, so changing one would cut the setting off
    // from values already saved under it. The variables are passed by address and must outlive the
    // binding, which globals do.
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

    if (GameHasVoices()) {
        M_BindInt("voice_volume", &voice_volume);
        M_BindInt("show_talk", &show_talk);
    }

    // Empty texts, so the files hold "" rather than nothing; an empty
    // music_pack_path later becomes the music-pack folder.
    music_pack_path = std::string();
    // Empty text and no value are different states of config_string_t, so assigning an empty
    // string is not a reset to the initial state.
    timidity_cfg_path = std::string();
    gus_patch_path = std::string();
    winmm_midi_device = std::string();

    const bool heretic_or_hexen =
        current_mission == MISSION_HERETIC || current_mission == MISSION_HEXEN;
    // Assigned for every game, not just the two that start with it on, so a value left from an
    // earlier call cannot carry over.
    snd_pitchshift = heretic_or_hexen ? 1 : 0;
    if (heretic_or_hexen) {
        sfx_volume = 10;
        music_volume = 10;
    } else if (current_mission == MISSION_STRIFE) {
        // Strife starts with effects at 8 and music at 13; Heretic and Hexen use 10 for both, and
        // Doom 8 for both.
        sfx_volume = 8;
        music_volume = 13;
    } else {
        sfx_volume = 8;
        music_volume = 8;
    }
}

// ---------------------------------------------------------------- window

std::string midi_device_names[kMidiDeviceEntries];
int midi_device_count = 0;
// Index into midi_device_names, written by the drop-down; 0 is the mapper.
int midi_device_index = 0;
// Index into opl_chip_type_labels: 0 is OPL2, 1 is OPL3.
int opl_chip_type = 0;

namespace {

constexpr const char *kSoundHelpPage = "setup-sound";
constexpr int kWindowColumnWidth = 40;
constexpr int kIndent = 4;
constexpr int kFileSelectorWidth = 34;
constexpr int kMusicPacksKey = 'm';

const char *opl_chip_type_labels[] = {"OPL2", "OPL3"};

// The drop-down's view of midi_device_names; it must outlive the window.
const char *midi_device_labels[kMidiDeviceEntries];

// The names are compared as far as a device's name can go, so a stored
// name longer than that still finds its device.
bool MidiDeviceNamesMatch(std::string_view saved, std::string_view device) {
    // substr takes what there is when a name is shorter than the limit. Two devices whose names
    // differ only beyond the limit count as the same.
    return M_StringCaseEqual(saved.substr(0, kMidiDeviceNameLength),
                             device.substr(0, kMidiDeviceNameLength));
}

// Lists the mapper and the attached devices, and chooses the one the
// settings name; a device that is no longer there gives the mapper.
void FillMidiDeviceList() {
    // One fewer than the array holds, because entry 0 is taken by the mapper.
    const std::vector<std::string> devices = PLAT_GetMidiOutputDevices(kMidiDeviceEntries - 1);
    // Copied because the setting is overwritten at the end; a setting without a value is compared
    // as empty text.
    const std::string saved = winmm_midi_device.value_or(std::string());

    midi_device_index = 0;
    midi_device_names[0] = kMidiMapperName;
    midi_device_count = 1;
    for (const std::string &name : devices) {
        // Keeps the writes inside the array even if more names come back than were asked for.
        if (midi_device_count == kMidiDeviceEntries) {
            break;
        }
        midi_device_names[midi_device_count] = name;
        // The search goes on after a match, so among equal names the last wins: with devices A, B,
        // A and A saved, the index ends at 3.
        if (MidiDeviceNamesMatch(saved, name)) {
            midi_device_index = midi_device_count;
        }
        ++midi_device_count;
    }
    // The pointers are taken once all names are stored, since assigning to a string can move its
    // text. Entries past midi_device_count may hold names from an earlier opening, but the
    // drop-down is given the count and does not reach them.
    for (int i = 0; i < kMidiDeviceEntries; ++i) {
        midi_device_labels[i] = midi_device_names[i].c_str();
    }
    // Just opening the window can therefore change the setting: a device that is gone becomes the
    // mapper, and a matched one takes the spelling the system reports.
    winmm_midi_device = midi_device_names[midi_device_index];
}

void SetMidiDevice(tui_widget_t *, void *) {
    winmm_midi_device = midi_device_names[midi_device_index];
}

// The chip type is the only option the window knows in snd_dmxoption, so
// choosing one replaces whatever else was there.
void SetOplChipType(tui_widget_t *, void *) {
    // OPL2 is stored as empty text, which OpenSoundWindow reads back as 0 because it finds no
    // "-opl3".
    snd_dmxoption = std::string(opl_chip_type == 1 ? "-opl3" : "");
}

// Without a file manager to show it, the user can still go to the folder,
// as the help pages name their address.
void OpenMusicPackDir(tui_widget_t *, void *) {
    // The value's presence is tested first, as only then may its text be read; the message below
    // relies on the same flag before it uses the path.
    const bool has_folder = music_pack_path && !music_pack_path->empty();
    if (has_folder && OpenWithShell(music_pack_path->c_str())) {
        return;
    }
    OpenMessageWindow("Error", has_folder ? "Failed to open music pack directory.\n"
                                            "Its folder is:\n\n" +
                                                FitMessageLine(*music_pack_path)
                                          : std::string("Failed to open music pack directory.\n"
                                                        "No folder is set for music packs."));
}

// With a single widget, the null second argument simply ends the list one place earlier.
tui_widget_t *Indented(tui_widget_t *first, tui_widget_t *second = nullptr) {
    return TUI_CreateHorizBox(TUI_CreateStrut(kIndent, 0), first, second, nullptr);
}

// A label above a file selector, both indented.
tui_widget_t *IndentedFileSelector(const char *label, config_string_t *variable, const char *prompt,
                                   const char **extensions) {
    // Two columns and two rows: a strut and the label, then a strut and the selector, so both line
    // up at the same indent.
    return TUI_CreateTableOf(
        2, TUI_CreateStrut(kIndent, 0), TUI_CreateLabel(label), TUI_CreateStrut(kIndent, 0),
        TUI_CreateFileSelector(variable, kFileSelectorWidth, prompt, extensions), nullptr);
}

} // namespace

void OpenSoundWindow(tui_widget_t *, void *) {
    // Static, as the window is still in use after this function returns; the null marks the end of
    // the list.
    static const char *timidity_extensions[] = {"cfg", nullptr};

    tui_window_t *window = TUI_CreateWindow("Sound configuration");
    TUI_SetWindowHelpPage(window, kSoundHelpPage);
    TUI_SetColumnWidths(window, kWindowColumnWidth);
    TUI_SetWindowPosition(window, TUI_HORIZ_CENTER, TUI_VERT_TOP, 40, 3);

    tui_window_action_t *music_packs = TUI_CreateWindowAction(kMusicPacksKey, "Music Packs");
    TUI_Connect(music_packs, "pressed", OpenMusicPackDir, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, music_packs);
    // The bar has three places: Browse takes Select's, whose Enter every
    // widget here answers by itself.
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, TUI_CreateBrowseAction(window));

    // Must come before the drop-down is created, which is given the labels, the index and the
    // count found here.
    FillMidiDeviceList();
    // Looks for the option anywhere in the text, so "-opl3 -reverse" also gives 1. The other
    // options survive until the user picks a chip type.
    opl_chip_type = snd_dmxoption && snd_dmxoption->find("-opl3") != std::string::npos ? 1 : 0;

    tui_dropdown_t *chip_type = TUI_CreateDropdownList(
        &opl_chip_type, opl_chip_type_labels, static_cast<int>(std::size(opl_chip_type_labels)));
    // The count is passed by value, so a device attached later appears only when the window is
    // opened again.
    tui_dropdown_t *midi_device =
        TUI_CreateDropdownList(&midi_device_index, midi_device_labels, midi_device_count);

    // The effects buttons are kept in variables, unlike the music ones, because the loop at the
    // end selects among them.
    tui_radiobutton_t *sfx_none =
        TUI_CreateRadioButton("Disabled", &snd_sfxdevice, SFX_DEVICE_NONE);
    tui_radiobutton_t *sfx_speaker =
        TUI_CreateRadioButton("PC speaker effects", &snd_sfxdevice, SFX_DEVICE_PC_SPEAKER);
    tui_radiobutton_t *sfx_digital =
        TUI_CreateRadioButton("Digital sound effects", &snd_sfxdevice, SFX_DEVICE_DIGITAL);
    const bool speaker_shown = GameHasPCSpeaker();
    // A null ends this list, so rows a game lacks go through TUI_If; a bare null in their place
    // would cut off everything after it. The conditional rows follow the radio buttons through the
    // same variable, and Native MIDI has two of them.
    TUI_AppendWidgets(
        window, TUI_CreateSeparator("Sound effects"), sfx_none, TUI_If(speaker_shown, sfx_speaker),
        sfx_digital,
        TUI_If(GameHasPitchShift(),
               TUI_CreateConditional(
                   &snd_sfxdevice, SFX_DEVICE_DIGITAL,
                   Indented(TUI_CreateCheckBox("Pitch-shifted sounds", &snd_pitchshift)))),
        TUI_If(GameHasVoices(), TUI_CreateConditional(&snd_sfxdevice, SFX_DEVICE_DIGITAL,
                                                      Indented(TUI_CreateCheckBox(
                                                          "Show text with voices", &show_talk)))),

        TUI_CreateSeparator("Music"),
        TUI_CreateRadioButton("Disabled", &snd_musicdevice, MUSIC_DEVICE_NONE),
        TUI_CreateRadioButton("OPL (Adlib/Soundblaster)", &snd_musicdevice, MUSIC_DEVICE_OPL),
        TUI_CreateConditional(&snd_musicdevice, MUSIC_DEVICE_OPL,
                              Indented(TUI_CreateLabel("Chip type: "), chip_type)),
        TUI_CreateRadioButton("GUS (emulated)", &snd_musicdevice, MUSIC_DEVICE_GUS),
        TUI_CreateConditional(&snd_musicdevice, MUSIC_DEVICE_GUS,
                              IndentedFileSelector("Path to patch files: ", &gus_patch_path,
                                                   "Select directory containing GUS patches",
                                                   TUI_DIRECTORY)),
        TUI_CreateRadioButton("Native MIDI", &snd_musicdevice, MUSIC_DEVICE_NATIVE_MIDI),
        TUI_CreateConditional(&snd_musicdevice, MUSIC_DEVICE_NATIVE_MIDI,
                              Indented(TUI_CreateLabel("Device: "), midi_device)),
        TUI_CreateConditional(
            &snd_musicdevice, MUSIC_DEVICE_NATIVE_MIDI,
            IndentedFileSelector("Timidity configuration file: ", &timidity_cfg_path,
                                 "Select Timidity config file", timidity_extensions)),
        nullptr);

    // The drop-downs change only the indexes; without these handlers the choice would never reach
    // snd_dmxoption or winmm_midi_device and would not be saved.
    TUI_Connect(chip_type, "changed", SetOplChipType, nullptr);
    TUI_Connect(midi_device, "changed", SetMidiDevice, nullptr);

    // The window opens on the device chosen, not on the first one.
    for (tui_radiobutton_t *choice :
         {sfx_none, speaker_shown ? sfx_speaker : nullptr, sfx_digital}) {
        // The speaker button is null here when it is not shown, so it is never selected. If the
        // setting still names the PC speaker in such a game, nothing matches and the window keeps
        // its own first selection.
        if (choice != nullptr && snd_sfxdevice == choice->value) {
            TUI_SelectWidget(window, choice);
        }
    }
}
