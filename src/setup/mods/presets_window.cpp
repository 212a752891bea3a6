// The "Play with mods" windows: the list of the game's presets, the name
// prompt and the delete question, the preset editor, and the launch that
// comes back to the list.
//
// Every change that rebuilds or closes a window runs as a task of the main
// loop: the widget whose signal asked for it is still on the call stack.
//
// Index: helpers; the list window; prompts; the editor; launching.
#include "setup/mods/presets_window.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/m_misc.h"
#include "config/m_config.h"
#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "platform/platform_paths.h"
#include "setup/core/mode.h"
#include "setup/launching/execute.h"
#include "setup/launching/execute_window.h"
#include "setup/mods/presets.h"
#include "setup/mods/presets_file.h"
#include "setup/mods/presets_launch.h"
#include "setup/network/multiplayer.h"

namespace {

constexpr const char *kListTitle = "Play with mods";
constexpr const char *kListHelpPage = "setup-presets";
constexpr const char *kEditorHelpPage = "setup-preset-editor";
constexpr int kNameColumn = 26; // characters of the list's name column
constexpr int kIwadColumn = 20;
constexpr int kListRows = 12;  // presets shown before the list scrolls
constexpr int kFileRows = 6;   // files shown before the file list scrolls
constexpr int kPathWidth = 52; // the editor's path boxes
constexpr int kLabelWidth = 12;
constexpr int kFileRowWidth = kLabelWidth + kPathWidth + 1;
constexpr int kNameBoxWidth = 40;
constexpr int kParametersWidth = 52;
constexpr int kSkillChoices = kMaxPresetSkill + 1; // "Not given" first

const char *kIwadExtensions[] = {"wad", nullptr};
const char *kFileExtensions[] = {"wad", "lmp", "pk3", "deh", "bex", "hhe", "seh", nullptr};

// ---------------------------------------------------------------- helpers

const char *CurrentGameName() {
    for (const game_entry_t &game : game_table) {
        if (game.mission == current_mission) {
            return game.name;
        }
    }
    return game_table[0].name;
}

// The text cut or padded to `width` characters (UTF-8 counted as such).
std::string Column(const std::string &text, int width) {
    const auto count = static_cast<int>(TUI_UTF8_Strlen(text.c_str()));
    if (count > width) {
        const char *end = TUI_UTF8_SkipChars(text.c_str(), static_cast<unsigned>(width - 1));
        return std::string(text.c_str(), static_cast<size_t>(end - text.c_str())) + "~";
    }
    return text + std::string(static_cast<size_t>(width - count), ' ');
}

std::string IwadShown(const preset_t &preset) {
    if (preset.iwad.empty()) {
        return "the game's choice";
    }
    return M_FileNamePart(preset.iwad.c_str());
}

std::string FileCount(size_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

bool FileThere(const std::string &path) {
    return M_PathExists(path.c_str());
}

// A message box for text whose lines may be long paths.
void ShowMessage(const char *title, const std::string &text) {
    std::string fitted;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        fitted += WrapMessageText(text.substr(start, end - start), kBoxPathWidth + 10, "  ");
        if (end == std::string::npos) {
            break;
        }
        fitted += '\n';
        start = end + 1;
    }
    OpenMessageWindow(title, fitted);
}

// Saves the presets; a failure (the message says why) is shown.
void SaveAndReport() {
    SavePresets();
    const std::string message = TakePresetsMessage();
    if (!message.empty()) {
        ShowMessage("Presets", message);
    }
}

// Counts the openings of the list window: a task posted while one was open
// is dropped once it has closed (the setup is leaving, or handing over to
// the game), as the windows it would touch are gone.
unsigned list_generation = 0;

void Later(std::function<void()> task) {
    TUI_PostToMainLoop([generation = list_generation, task = std::move(task)] {
        if (generation == list_generation) {
            task();
        }
    });
}

// ---------------------------------------------------------------- the list window

struct list_window_t {
    tui_window_t *window = nullptr;
    tui_table_t *rows = nullptr;
    tui_widget_t *pane = nullptr;        // holds rows
    std::vector<size_t> shown;           // the preset of each row
    std::vector<tui_widget_t *> buttons; // one per row
    int return_after_game = 1;
};
list_window_t list_window;

void OpenEditor(size_t index);
void OpenNamePrompt(std::optional<size_t> rename);
void LaunchPreset(size_t index);

// The preset of the selected row, or no value.
std::optional<size_t> SelectedPreset() {
    if (list_window.rows == nullptr) {
        return std::nullopt;
    }
    const tui_widget_t *selected = TUI_GetSelectedWidget(list_window.rows);
    for (size_t i = 0; i < list_window.buttons.size(); ++i) {
        if (list_window.buttons[i] == selected) {
            return list_window.shown[i];
        }
    }
    return std::nullopt;
}

void PressedRow(tui_widget_t *, void *user_data) {
    const auto index = static_cast<size_t>(reinterpret_cast<uintptr_t>(user_data));
    Later([index] { LaunchPreset(index); });
}

// Fills the list again from the presets, selecting `select` (or the last
// launched one).
void RebuildList(std::optional<size_t> select = std::nullopt) {
    if (list_window.rows == nullptr) {
        return;
    }
    const preset_list_t &list = Presets();
    if (!select) {
        select = LastLaunchedPreset(list, CurrentGameName());
    }
    TUI_ClearTable(list_window.rows);
    list_window.shown = PresetsOfGame(list, CurrentGameName());
    list_window.buttons.clear();
    if (list_window.shown.empty()) {
        TUI_AppendWidget(
            list_window.rows,
            TUI_CreateLabel(
                Column("No presets yet: N makes one.", kNameColumn + kIwadColumn + 10).c_str()));
        return;
    }
    tui_widget_t *selected = nullptr;
    for (size_t index : list_window.shown) {
        const preset_t &preset = list.presets[index];
        const size_t missing = MissingPresetFiles(preset).size();
        std::string count = FileCount(preset.files.size());
        if (missing > 0) {
            count += ", " + std::to_string(missing) + " missing";
        }
        const std::string label = Column(preset.name, kNameColumn) + " " +
                                  Column(IwadShown(preset), kIwadColumn) + " " + count;
        tui_button_t *button = TUI_CreateButtonWithAction(
            label.c_str(), PressedRow, reinterpret_cast<void *>(static_cast<uintptr_t>(index)));
        const std::string speech = preset.name + ", IWAD " + IwadShown(preset) + ", " + count;
        TUI_SetWidgetSpeechText(button, speech.c_str());
        TUI_AppendWidget(list_window.rows, button);
        list_window.buttons.push_back(button);
        if (index == select) {
            selected = button;
        }
    }
    if (selected != nullptr) {
        TUI_SelectWidget(list_window.rows, selected);
        TUI_SelectWidget(list_window.window, list_window.pane);
    }
}

void ForgetListWindow(tui_widget_t *, void *) {
    list_window = list_window_t{};
    ++list_generation;
}

void ReturnSettingChanged(tui_widget_t *, void *) {
    Presets().return_after_game = list_window.return_after_game != 0;
    SaveAndReport();
}

void EditSelected(tui_widget_t *, void *) {
    if (const std::optional<size_t> index = SelectedPreset()) {
        const size_t i = *index;
        Later([i] { OpenEditor(i); });
    }
}

void LaunchSelected(tui_widget_t *, void *) {
    if (const std::optional<size_t> index = SelectedPreset()) {
        const size_t i = *index;
        Later([i] { LaunchPreset(i); });
    }
}

void OpenDeleteQuestion(size_t index);

int ListKeyListener(tui_window_t *, int key, void *) {
    const std::optional<size_t> selected = SelectedPreset();
    switch (key) {
    case 'n':
    case 'N':
        Later([] { OpenNamePrompt(std::nullopt); });
        return 1;
    case 'r':
    case 'R':
        if (selected) {
            const size_t i = *selected;
            Later([i] { OpenNamePrompt(i); });
        }
        return 1;
    case 'd':
    case 'D':
        if (selected) {
            const size_t i = *selected;
            Later([i] {
                const std::optional<size_t> copy = DuplicatePreset(Presets(), i);
                SaveAndReport();
                RebuildList(copy);
            });
        }
        return 1;
    case TUI_KEY_DEL:
        if (selected) {
            const size_t i = *selected;
            Later([i] { OpenDeleteQuestion(i); });
        }
        return 1;
    case TUI_KEY_F4:
        EditSelected(nullptr, nullptr);
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- prompts

struct name_prompt_t {
    tui_window_t *window = nullptr;
    tui_string_t text;
    std::optional<size_t> rename; // none: a new preset
};
name_prompt_t name_prompt;

void ApplyName() {
    if (name_prompt.window == nullptr) {
        return;
    }
    preset_list_t &list = Presets();
    const std::string name = name_prompt.text.value_or("");
    const std::optional<size_t> rename = name_prompt.rename;
    const char *problem = PresetNameProblem(list, CurrentGameName(), name, rename);
    if (problem != nullptr) {
        ShowMessage("Cannot use this name", std::string("The name cannot be used: ") + problem +
                                                ".\nPress Enter to type another.");
        return;
    }
    TUI_CloseWindow(name_prompt.window);
    std::optional<size_t> index = rename;
    if (rename) {
        RenamePreset(list, *rename, name);
    } else {
        index = AddPreset(list, CurrentGameName(), name);
    }
    SaveAndReport();
    RebuildList(index);
    if (!rename && index) {
        OpenEditor(*index);
    }
}

void NameTyped(tui_widget_t *, void *) {
    Later(ApplyName);
}

void ForgetNamePrompt(tui_widget_t *, void *) {
    name_prompt.window = nullptr;
}

void OpenNamePrompt(std::optional<size_t> rename) {
    name_prompt = name_prompt_t{};
    name_prompt.rename = rename;
    if (rename) {
        name_prompt.text = Presets().presets[*rename].name;
    }
    tui_window_t *window = TUI_CreateWindow(rename ? "Rename the preset" : "New preset");
    name_prompt.window = window;
    tui_inputbox_t *box = TUI_CreateInputBox(&name_prompt.text, kNameBoxWidth);
    TUI_AppendWidget(window, TUI_CreateHorizBox(TUI_CreateLabel("Name: "), box));
    TUI_Connect(box, "changed", NameTyped, nullptr);
    TUI_Connect(window, "closed", ForgetNamePrompt, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, TUI_CreateAbortAction(window));
    // Typing starts at once: the name is all this window asks.
    TUI_WidgetKeyPress(window, TUI_KEY_ENTER);
}

struct delete_question_t {
    tui_window_t *window = nullptr;
    size_t index = 0;
};
delete_question_t delete_question;

void AnswerDelete(tui_widget_t *, void *user_data) {
    const bool yes = user_data != nullptr;
    Later([yes] {
        if (delete_question.window == nullptr) {
            return;
        }
        TUI_CloseWindow(delete_question.window);
        delete_question.window = nullptr;
        if (!yes) {
            return;
        }
        preset_list_t &list = Presets();
        const size_t index = delete_question.index;
        DeletePreset(list, index);
        SaveAndReport();
        // The neighbour of the same game takes the selection.
        std::optional<size_t> next;
        for (size_t i : PresetsOfGame(list, CurrentGameName())) {
            if (!next || i <= index) {
                next = i;
            }
            if (i >= index) {
                next = i;
                break;
            }
        }
        RebuildList(next);
    });
}

void OpenDeleteQuestion(size_t index) {
    delete_question.index = index;
    tui_window_t *window = TUI_CreateWindow(nullptr);
    delete_question.window = window;
    const std::string text = "Delete the preset\n\"" + Presets().presets[index].name + "\"?";
    tui_label_t *label = TUI_CreateLabel(text.c_str());
    tui_button_t *yes = TUI_CreateButtonWithAction("  Yes  ", AnswerDelete, &delete_question);
    tui_button_t *no = TUI_CreateButtonWithAction("  No   ", AnswerDelete, nullptr);
    TUI_SetWidgetAlign(label, TUI_HORIZ_CENTER);
    TUI_SetWidgetAlign(yes, TUI_HORIZ_CENTER);
    TUI_SetWidgetAlign(no, TUI_HORIZ_CENTER);
    TUI_AppendWidgets(window, label, TUI_CreateStrut(24, 0), yes, no);
    // No is the safe choice, so it is the one Enter would take.
    TUI_SelectWidget(window, no);
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateAbortAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
    TUI_Connect(
        window, "closed", [](tui_widget_t *, void *) { delete_question.window = nullptr; },
        nullptr);
}

// ---------------------------------------------------------------- the editor

struct editor_t {
    tui_window_t *window = nullptr;
    size_t index = 0;
    preset_t preset; // the working copy, stored back as it changes
    tui_string_t iwad;
    tui_string_t add_path;
    tui_string_t parameters;
    int skill = 0;
    int episode = 0;
    int map = 0;
    int no_monsters = 0;
    int fast = 0;
    int respawn = 0;
    int found_index = 0;
    std::vector<const iwad_entry_t *> found;
    std::vector<std::string> found_labels;
    std::vector<const char *> found_label_ptrs;
    const char *skill_labels[kSkillChoices] = {};
    tui_label_t *iwad_status = nullptr;
    tui_fileselector_t *iwad_selector = nullptr;
    tui_table_t *files = nullptr;
    tui_widget_t *files_pane = nullptr; // holds files
    std::vector<tui_widget_t *> file_rows;
};
editor_t editor;

// The game the IWAD is of, for its skill names and whether it has episodes.
const iwad_entry_t *EditorIwadEntry() {
    const std::string name = M_FileNamePart(editor.iwad.value_or("").c_str());
    for (const iwad_entry_t &entry : IwadTable()) {
        if (M_StringCaseEqual(name, entry.file_name)) {
            return &entry;
        }
    }
    return nullptr;
}

bool EditorHasEpisodes() {
    const iwad_entry_t *entry = EditorIwadEntry();
    if (entry != nullptr) {
        return MissionUsesEpisodes(entry->mission);
    }
    return MissionUsesEpisodes(current_mission);
}

// The window's values into the preset, and the preset into the file.
void StoreEditor() {
    if (editor.window == nullptr) {
        return;
    }
    preset_t &p = editor.preset;
    p.iwad = TrimmedPresetName(editor.iwad.value_or(""));
    p.parameters = editor.parameters.value_or("");
    p.skill = editor.skill;
    p.warp_map = std::clamp(editor.map, 0, kMaxPresetWarpMap);
    p.warp_episode = p.warp_map != 0 && EditorHasEpisodes()
                         ? std::clamp(editor.episode, 1, kMaxPresetWarpEpisode)
                         : 0;
    p.no_monsters = editor.no_monsters != 0;
    p.fast = editor.fast != 0;
    p.respawn = editor.respawn != 0;
    preset_list_t &list = Presets();
    if (editor.index < list.presets.size() && !(list.presets[editor.index] == p)) {
        list.presets[editor.index] = p;
        SaveAndReport();
    }
}

std::string IwadStatusText() {
    const std::string iwad = TrimmedPresetName(editor.iwad.value_or(""));
    if (iwad.empty()) {
        return "No IWAD: the game chooses.";
    }
    if (const std::optional<std::string> path = FindPresetIwad(iwad)) {
        return "Found: " + FitMessageLine(*path, kPathWidth);
    }
    return PLAT_IsAbsolutePath(iwad) ? "Missing: the file is not there."
                                     : "Missing: the IWAD search does not find it.";
}

void RefreshIwadStatus() {
    if (editor.iwad_status != nullptr) {
        TUI_SetLabelText(editor.iwad_status, IwadStatusText().c_str());
    }
    // The list of found IWADs follows what is typed.
    editor.found_index = 0;
    const std::string iwad = TrimmedPresetName(editor.iwad.value_or(""));
    for (size_t i = 0; i < editor.found.size(); ++i) {
        if (M_StringCaseEqual(iwad, editor.found[i]->file_name)) {
            editor.found_index = static_cast<int>(i) + 1;
        }
    }
}

void IwadChanged(tui_widget_t *, void *) {
    RefreshIwadStatus();
    StoreEditor();
}

void FoundIwadChosen(tui_widget_t *, void *) {
    if (editor.found_index > 0 && editor.found_index <= static_cast<int>(editor.found.size())) {
        TUI_SetFileSelectorPath(
            editor.iwad_selector,
            editor.found[static_cast<size_t>(editor.found_index) - 1]->file_name);
    }
}

void IwadChosen(tui_fileselector_t *selector, const std::vector<std::string> &paths,
                const std::vector<plat_chooser_refusal_t> &refused, void *) {
    if (!paths.empty()) {
        TUI_SetFileSelectorPath(selector, paths.front());
    }
    if (!refused.empty()) {
        TUI_ShowRefusedFiles("IWAD not taken", refused);
    }
}

std::string FileRowText(const preset_file_t &file, bool there) {
    const std::string missing = there ? "" : "  (missing)";
    const std::string kind = std::string(file.enabled ? "[x] " : "[ ] ") +
                             (file.kind == PRESET_FILE_DEH ? "DEH " : "WAD ");
    // The whole row fits the list: a long path loses its first folders.
    const size_t room = static_cast<size_t>(kFileRowWidth) - kind.size() - missing.size();
    return kind + FitMessageLine(file.path, room) + missing;
}

std::string FileRowSpeech(const preset_file_t &file, bool there, size_t n, size_t count) {
    return "File " + std::to_string(n) + " of " + std::to_string(count) + ", " +
           M_FileNamePart(file.path.c_str()) + ", " +
           (file.kind == PRESET_FILE_DEH ? "patch" : "WAD") + ", " + (file.enabled ? "on" : "off") +
           (there ? "" : ", missing");
}

void ToggleFile(size_t index);

void PressedFile(tui_widget_t *, void *user_data) {
    const auto index = static_cast<size_t>(reinterpret_cast<uintptr_t>(user_data));
    Later([index] { ToggleFile(index); });
}

void RebuildFiles(std::optional<size_t> select = std::nullopt) {
    if (editor.files == nullptr) {
        return;
    }
    TUI_ClearTable(editor.files);
    editor.file_rows.clear();
    const std::vector<preset_file_t> &files = editor.preset.files;
    if (files.empty()) {
        TUI_AppendWidget(editor.files,
                         TUI_CreateLabel("No files yet: add them below, or drop them here."));
        return;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const bool there = FileThere(files[i].path);
        tui_button_t *row =
            TUI_CreateButtonWithAction(FileRowText(files[i], there).c_str(), PressedFile,
                                       reinterpret_cast<void *>(static_cast<uintptr_t>(i)));
        TUI_SetWidgetSpeechText(row, FileRowSpeech(files[i], there, i + 1, files.size()).c_str());
        TUI_AppendWidget(editor.files, row);
        editor.file_rows.push_back(row);
    }
    if (select && *select < editor.file_rows.size()) {
        TUI_SelectWidget(editor.files, editor.file_rows[*select]);
        TUI_SelectWidget(editor.window, editor.files_pane);
    }
}

void ToggleFile(size_t index) {
    if (index < editor.preset.files.size()) {
        editor.preset.files[index].enabled = !editor.preset.files[index].enabled;
        StoreEditor();
        RebuildFiles(index);
    }
}

void AddFiles(const std::vector<std::string> &paths) {
    const size_t before = editor.preset.files.size();
    const size_t added = AddPresetFiles(editor.preset, paths);
    StoreEditor();
    // The selection goes to the first file added, which says it was.
    RebuildFiles(added > 0 ? std::optional<size_t>(before) : std::nullopt);
    if (added < paths.size()) {
        ShowMessage("Files not added",
                    added == 0 && before == editor.preset.files.size()
                        ? "The file is already in the list, or its path is not absolute."
                        : "Some files were already in the list, or their paths are not absolute.");
    }
}

void AddPathTyped(tui_widget_t *, void *) {
    const std::string path = TrimmedPresetName(editor.add_path.value_or(""));
    if (path.empty()) {
        return;
    }
    Later([path] {
        editor.add_path = std::string();
        AddFiles({path});
    });
}

void FilesChosen(tui_fileselector_t *, const std::vector<std::string> &paths,
                 const std::vector<plat_chooser_refusal_t> &refused, void *) {
    Later([paths, refused] {
        AddFiles(paths);
        if (!refused.empty()) {
            TUI_ShowRefusedFiles("Files not added", refused);
        }
    });
}

void FileDropped(tui_window_t *, const char *path, void *) {
    const std::string dropped = path;
    Later([dropped] { AddFiles({dropped}); });
}

// The file row selected, or no value.
std::optional<size_t> SelectedFile() {
    if (editor.window == nullptr) {
        return std::nullopt;
    }
    const tui_widget_t *leaf = TUI_GetFocusedLeaf(editor.window);
    for (size_t i = 0; i < editor.file_rows.size(); ++i) {
        if (editor.file_rows[i] == leaf) {
            return i;
        }
    }
    return std::nullopt;
}

// Keys on a file row: Space switches it, U and D move it, Delete takes it
// out. Elsewhere (a box being typed into) they are left alone.
int EditorKeyListener(tui_window_t *, int key, void *) {
    const std::optional<size_t> file = SelectedFile();
    if (!file) {
        return 0;
    }
    const size_t i = *file;
    switch (key) {
    case ' ':
        Later([i] { ToggleFile(i); });
        return 1;
    case 'u':
    case 'U':
    case 'd':
    case 'D': {
        const int delta = key == 'u' || key == 'U' ? -1 : 1;
        Later([i, delta] {
            const size_t to = MovePresetFile(editor.preset, i, delta);
            StoreEditor();
            RebuildFiles(to);
        });
        return 1;
    }
    case TUI_KEY_DEL:
        Later([i] {
            if (i < editor.preset.files.size()) {
                editor.preset.files.erase(editor.preset.files.begin() +
                                          static_cast<std::ptrdiff_t>(i));
                StoreEditor();
                RebuildFiles(editor.preset.files.empty() ? std::nullopt
                                                         : std::optional<size_t>(std::min(
                                                               i, editor.preset.files.size() - 1)));
            }
        });
        return 1;
    default:
        return 0;
    }
}

void EditorClosed(tui_widget_t *, void *) {
    StoreEditor();
    const size_t index = editor.index;
    editor = editor_t{};
    // The list shows the new count and IWAD.
    Later([index] { RebuildList(index); });
}

void AnyChange(tui_widget_t *, void *) {
    StoreEditor();
}

void LaunchFromEditor(tui_widget_t *, void *) {
    StoreEditor();
    const size_t index = editor.index;
    Later([index] { LaunchPreset(index); });
}

void OpenEditor(size_t index) {
    preset_list_t &list = Presets();
    if (index >= list.presets.size()) {
        return;
    }
    editor = editor_t{};
    editor.index = index;
    editor.preset = list.presets[index];
    const preset_t &p = editor.preset;
    editor.iwad = p.iwad;
    editor.parameters = p.parameters;
    editor.skill = p.skill;
    editor.episode = p.warp_episode;
    editor.map = p.warp_map;
    editor.no_monsters = p.no_monsters;
    editor.fast = p.fast;
    editor.respawn = p.respawn;

    const std::string title = "Preset: " + p.name;
    tui_window_t *window = TUI_CreateWindow(title.c_str());
    editor.window = window;
    TUI_SetWindowHelpPage(window, kEditorHelpPage);
    TUI_SetTableColumns(window, 2);
    TUI_SetColumnWidths(window, kLabelWidth, kPathWidth + 2);

    // The IWAD: typed, browsed, or one of those found.
    editor.iwad_selector =
        TUI_CreateFileSelector(&editor.iwad, kPathWidth + 2, "Select an IWAD", kIwadExtensions);
    TUI_SetFileSelectorChosenHandler(editor.iwad_selector, IwadChosen, nullptr, 0);
    TUI_Connect(editor.iwad_selector, "changed", IwadChanged, nullptr);
    editor.iwad_status = TUI_CreateLabel("");
    editor.found = GetGameIWADs();
    editor.found_labels.push_back("(choose one)");
    for (const iwad_entry_t *entry : editor.found) {
        editor.found_labels.push_back(std::string(entry->title) + " (" + entry->file_name + ")");
    }
    for (const std::string &label : editor.found_labels) {
        editor.found_label_ptrs.push_back(label.c_str());
    }
    RefreshIwadStatus();
    TUI_AppendWidgets(window, TUI_CreateLabel("IWAD"), editor.iwad_selector, TUI_TABLE_EMPTY,
                      editor.iwad_status);
    if (!editor.found.empty()) {
        tui_dropdown_t *found =
            TUI_CreateDropdownList(&editor.found_index, editor.found_label_ptrs.data(),
                                   static_cast<int>(editor.found_label_ptrs.size()));
        TUI_Connect(found, "changed", FoundIwadChosen, nullptr);
        TUI_AppendWidgets(window, TUI_CreateLabel("Found"), found);
    }

    // The files, in load order, and the box that adds more.
    // The keys of a file row, where the rows are.
    TUI_AppendWidget(window, TUI_CreateSeparator("Files in load order: Space on/off, U up, D down, "
                                                 "Del out"));
    editor.files = TUI_CreateTable(1);
    editor.files_pane = TUI_CreateScrollPane(kLabelWidth + kPathWidth + 2, kFileRows, editor.files);
    TUI_AppendWidgets(window, editor.files_pane, TUI_TABLE_OVERFLOW_RIGHT);
    RebuildFiles();
    tui_fileselector_t *add = TUI_CreateFileSelector(&editor.add_path, kPathWidth + 2,
                                                     "Add files to the preset", kFileExtensions);
    TUI_SetFileSelectorChosenHandler(add, FilesChosen, nullptr, 1);
    TUI_Connect(add, "changed", AddPathTyped, nullptr);
    TUI_AppendWidgets(window, TUI_CreateLabel("Add a file"), add);

    // The options.
    TUI_AppendWidget(window, TUI_CreateSeparator("Options"));
    const iwad_entry_t *entry = EditorIwadEntry();
    const iwad_entry_t *fallback = GetGameIWADs().empty() ? nullptr : GetGameIWADs().front();
    const char **names = GameSkillLabels(entry != nullptr ? entry : fallback);
    editor.skill_labels[0] = "Not given";
    for (int i = 1; i < kSkillChoices; ++i) {
        editor.skill_labels[i] = names[i - 1];
    }
    tui_dropdown_t *skill =
        TUI_CreateDropdownList(&editor.skill, editor.skill_labels, kSkillChoices);
    TUI_Connect(skill, "changed", AnyChange, nullptr);
    TUI_AppendWidgets(window, TUI_CreateLabel("Skill"), skill);
    tui_inputbox_t *episode = TUI_CreateIntInputBox(&editor.episode, 1);
    tui_inputbox_t *map = TUI_CreateIntInputBox(&editor.map, 2);
    TUI_Connect(episode, "changed", AnyChange, nullptr);
    TUI_Connect(map, "changed", AnyChange, nullptr);
    TUI_AppendWidgets(window, TUI_CreateLabel("Warp"),
                      TUI_CreateHorizBox(TUI_CreateLabel("episode "), episode,
                                         TUI_CreateLabel("  map "), map,
                                         TUI_CreateLabel("  (map 0: no warp)")));
    tui_checkbox_t *no_monsters = TUI_CreateCheckBox("No monsters", &editor.no_monsters);
    tui_checkbox_t *fast = TUI_CreateCheckBox("Fast monsters", &editor.fast);
    tui_checkbox_t *respawn = TUI_CreateCheckBox("Respawning monsters", &editor.respawn);
    for (tui_checkbox_t *box : {no_monsters, fast, respawn}) {
        TUI_Connect(box, "changed", AnyChange, nullptr);
    }
    TUI_AppendWidgets(window,
                      TUI_CreateHorizBox(no_monsters, TUI_CreateStrut(2, 0), fast,
                                         TUI_CreateStrut(2, 0), respawn),
                      TUI_TABLE_OVERFLOW_RIGHT);
    tui_inputbox_t *parameters = TUI_CreateInputBox(&editor.parameters, kParametersWidth);
    TUI_Connect(parameters, "changed", AnyChange, nullptr);
    TUI_AppendWidgets(window, TUI_CreateLabel("Parameters"), parameters);

    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateBrowseAction(window));
    tui_window_action_t *launch = TUI_CreateWindowAction(TUI_KEY_F10, "Launch");
    TUI_Connect(launch, "pressed", LaunchFromEditor, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, launch);
    TUI_SetWindowKeyListener(window, EditorKeyListener, nullptr);
    TUI_SetWindowDropListener(window, FileDropped, nullptr);
    TUI_Connect(window, "closed", EditorClosed, nullptr);
}

// ---------------------------------------------------------------- launching

void LaunchPreset(size_t index) {
    preset_list_t &list = Presets();
    if (index >= list.presets.size()) {
        return;
    }
    const std::string problem = PresetLaunchProblem(list.presets[index]);
    if (!problem.empty()) {
        ShowMessage("Cannot launch the preset", problem);
        return;
    }
    // As "Save parameters and launch": the game reads the files we write.
    if (!M_SaveConfig()) {
        ReportSaveFailure("The game was not started.");
        return;
    }
    MarkPresetLaunched(list, index);
    SavePresets(); // a failure is shown once the game has ended
    const std::vector<launch_line_t> lines = PresetResponseLines(list.presets[index]);

    if (!list.return_after_game) {
        CloseWindowsAndShutdown();
        std::unique_ptr<response_file_t> file = OpenResponseFile();
        WriteLaunchLines(file.get(), lines);
        RunGameAndExit(std::move(file));
    }

    const char *game = GetGameTitle();
    tui_window_t *box = TUI_MessageBox(("Starting " + std::string(game)).c_str(),
                                       "Starting %s with the preset\n%s.  Please wait.", game,
                                       list.presets[index].name.c_str());
    TUI_DrawDesktop();
    std::unique_ptr<response_file_t> file = OpenResponseFile();
    WriteLaunchLines(file.get(), lines);
    const int result = RunGameWithResponseFile(std::move(file));
    TUI_CloseWindow(box);
    RebuildList(index);
    if (result == -1) {
        ShowMessage("Failed to start the game",
                    "The game could not be started:\n" + GetLaunchError());
    }
    const std::string message = TakePresetsMessage();
    if (!message.empty()) {
        ShowMessage("Presets", message);
    }
}

} // namespace

void OpenPresetsWindow(tui_widget_t *, void *) {
    preset_list_t &list = Presets();
    list_window = list_window_t{};
    ++list_generation;
    list_window.return_after_game = list.return_after_game ? 1 : 0;

    tui_window_t *window = TUI_CreateWindow(kListTitle);
    list_window.window = window;
    TUI_SetWindowHelpPage(window, kListHelpPage);
    TUI_AppendWidget(
        window,
        TUI_CreateLabel(
            (Column("Name", kNameColumn) + " " + Column("IWAD", kIwadColumn) + " Files").c_str()));
    list_window.rows = TUI_CreateTable(1);
    list_window.pane = TUI_CreateScrollPane(0, kListRows, list_window.rows);
    TUI_AppendWidget(window, list_window.pane);
    RebuildList();
    TUI_AppendWidget(window, TUI_CreateStrut(0, 1));
    tui_checkbox_t *come_back =
        TUI_CreateCheckBox("Come back here after the game", &list_window.return_after_game);
    TUI_Connect(come_back, "changed", ReturnSettingChanged, nullptr);
    TUI_AppendWidget(window, come_back);
    TUI_AppendWidget(window, TUI_CreateLabel("N=New  F4=Edit  R=Rename  D=Duplicate  DEL=Delete"));

    tui_window_action_t *edit = TUI_CreateWindowAction('e', "Edit");
    TUI_Connect(edit, "pressed", EditSelected, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, edit);
    tui_window_action_t *launch = TUI_CreateWindowAction(TUI_KEY_ENTER, "Launch");
    TUI_Connect(launch, "pressed", LaunchSelected, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, launch);
    TUI_SetWindowKeyListener(window, ListKeyListener, nullptr);
    TUI_Connect(window, "closed", ForgetListWindow, nullptr);

    const std::string message = TakePresetsMessage();
    if (!message.empty()) {
        ShowMessage("Presets", message);
    }
}
