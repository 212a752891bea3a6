// The preset editor: one preset's IWAD (typed, browsed or one of those
// found), its files in load order (added by typing, browsing or dropping,
// moved, switched off and on, taken out), its options and extra parameters.
// Every change is stored in the presets file at once.
//
// Index: the parameters box; the window's state; the IWAD; the file list; keys;
// the window.
#include "setup/mods/presets_editor.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/m_misc.h"
#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "platform/platform_paths.h"
#include "setup/core/mode.h"
#include "setup/launching/execute_window.h"
#include "setup/mods/presets.h"
#include "setup/mods/presets_file.h"
#include "setup/mods/presets_ui.h"
#include "tallowmere/tallowmere.h"

namespace {

constexpr const char *kEditorHelpPage = "setup-preset-editor";
constexpr int kFileRows = 6;   // files shown before the file list scrolls
constexpr int kPathWidth = 52; // the path boxes
constexpr int kLabelWidth = 12;
constexpr int kFileRowWidth = kLabelWidth + kPathWidth + 1;
constexpr int kFileMarkWidth = 3; // "[x]" at the start of a file's row
constexpr int kParametersWidth = 52;
constexpr int kMaxParametersChars = 1024;          // as many as a file box takes
constexpr int kSkillChoices = kMaxPresetSkill + 1; // "Not given" first
static_assert(kMaxPresetSkill == kGameSkillCount, "a preset's skill is one of the game's");

const char *kIwadExtensions[] = {"wad", nullptr};
const char *kFileExtensions[] = {"wad", "lmp", "pk3", "deh", "bex", "hhe", "seh", nullptr};

bool FileThere(const std::string &path) {
    return M_PathExists(path.c_str());
}

// ---------------------------------------------------------------- the parameters box

// The extra parameters' text box drawn as a field: black behind it, as the
// file selectors' boxes above it are, so that it is seen while it is empty;
// grey while it is selected, black while it is edited. Its keys, clicks,
// focus and words are the box's own.
// The box takes far more than it shows, scrolling as the file boxes do: a
// preset's parameters line is often longer than the window is wide, and a
// box holding no more than it shows would cut it when edited.
struct parameters_box_t : tui_widget_t {
    tui_inputbox_t *inputbox; // owned; its parent is the field
    int width;                // cells shown
};

void ParametersBoxSize(tui_widget_t *widget) {
    auto *field = static_cast<parameters_box_t *>(widget);
    TUI_CalcWidgetSize(field->inputbox);
    field->w = field->width;
    field->h = field->inputbox->h;
}

void ParametersBoxDraw(tui_widget_t *widget) {
    auto *field = static_cast<parameters_box_t *>(widget);
    tui_inputbox_t *box = field->inputbox;
    box->x = field->x;
    box->y = field->y;
    box->w = field->w;
    box->h = field->h;
    TUI_BGColor(TUI_COLOR_BLACK, 0);
    TUI_DrawWidget(box);
}

int ParametersBoxKeyPress(tui_widget_t *widget, int key) {
    return TUI_WidgetKeyPress(static_cast<parameters_box_t *>(widget)->inputbox, key);
}

void ParametersBoxDestroy(tui_widget_t *widget) {
    TUI_DestroyWidget(static_cast<parameters_box_t *>(widget)->inputbox);
}

void ParametersBoxMousePress(tui_widget_t *widget, int column, int row, int button) {
    TUI_WidgetMousePress(static_cast<parameters_box_t *>(widget)->inputbox, column, row, button);
}

void ParametersBoxFocusChange(tui_widget_t *widget, int focused) {
    TUI_SetWidgetFocus(static_cast<parameters_box_t *>(widget)->inputbox, focused);
}

void ParametersBoxDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    *out = TUI_DescribeWidgetKind(static_cast<parameters_box_t *>(widget)->inputbox);
}

const tui_widget_class_t parameters_box_class = {
    TUI_AlwaysSelectable,  ParametersBoxSize,       ParametersBoxDraw, ParametersBoxKeyPress,
    ParametersBoxDestroy,  ParametersBoxMousePress, nullptr,           ParametersBoxFocusChange,
    ParametersBoxDescribe,
};

// The field and its box, `width` cells wide.
parameters_box_t *CreateParametersBox(tui_string_t *variable, int width) {
    auto *field = TUI_AllocWidget<parameters_box_t>(&parameters_box_class);
    field->inputbox = TUI_CreateInputBox(variable, kMaxParametersChars);
    field->inputbox->parent = field;
    field->width = width;
    return field;
}

// ---------------------------------------------------------------- the window's state

struct editor_t {
    tui_window_t *window = nullptr;
    size_t index = 0;
    preset_editor_hooks_t hooks;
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
    // The boxes show the warp the game gets: a map beyond the last is the
    // last, episode 0 of a game with episodes is its first. (Without
    // episodes the episode box keeps what it holds, for an IWAD that has
    // them again.)
    editor.map = p.warp_map;
    if (p.warp_episode != 0) {
        editor.episode = p.warp_episode;
    }
    p.no_monsters = editor.no_monsters != 0;
    p.fast = editor.fast != 0;
    p.respawn = editor.respawn != 0;
    preset_list_t &list = Presets();
    if (editor.index < list.presets.size() && !(list.presets[editor.index] == p)) {
        list.presets[editor.index] = p;
        SavePresetsAndReport();
    }
}

// ---------------------------------------------------------------- the IWAD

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

// The skill names of the IWAD's game (Chex Quest's, Heretic's...), else
// those of the game's first IWAD found.
void FillSkillLabels() {
    const iwad_entry_t *entry = EditorIwadEntry();
    const iwad_entry_t *fallback = GetGameIWADs().empty() ? nullptr : GetGameIWADs().front();
    // The class a Hexen player picks in the game is not the preset's: the
    // Fighter's names, the first class.
    const char **names = GameSkillLabels(entry != nullptr ? entry : fallback, 0);
    editor.skill_labels[0] = "Not given";
    for (int i = 1; i < kSkillChoices; ++i) {
        editor.skill_labels[i] = names[i - 1];
    }
}

void IwadChanged(tui_widget_t *, void *) {
    RefreshIwadStatus();
    FillSkillLabels(); // the drop-down reads the names from the array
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

// ---------------------------------------------------------------- the file list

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
    PresetsLater([index] { ToggleFile(index); });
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

// The path as one line of a message: a control character in it as "?".
std::string ShownPath(std::string path) {
    for (char &c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return path;
}

void AddFiles(const std::vector<std::string> &paths) {
    // Each refused path with its reason; a path given twice at once is
    // refused the second time, as the first is listed by then.
    std::string refused;
    size_t refusals = 0;
    const size_t before = editor.preset.files.size();
    for (const std::string &path : paths) {
        if (const char *problem = PresetFileProblem(editor.preset, path)) {
            refused += "\n" + ShownPath(path) + "\n  " + problem;
            ++refusals;
        } else {
            AddPresetFiles(editor.preset, {path});
        }
    }
    const size_t added = editor.preset.files.size() - before;
    StoreEditor();
    // The selection goes to the first file added, which says it was.
    RebuildFiles(added > 0 ? std::optional<size_t>(before) : std::nullopt);
    if (refusals > 0) {
        ShowPresetsMessage("Files not added", (refusals == 1 ? "This file was not added:\n"
                                                             : "These files were not added:\n") +
                                                  refused);
    }
}

void AddPathTyped(tui_widget_t *, void *) {
    const std::string path = TrimmedPresetName(editor.add_path.value_or(""));
    if (path.empty()) {
        return;
    }
    PresetsLater([path] {
        editor.add_path = std::string();
        AddFiles({path});
    });
}

void FilesChosen(tui_fileselector_t *, const std::vector<std::string> &paths,
                 const std::vector<plat_chooser_refusal_t> &refused, void *) {
    PresetsLater([paths, refused] {
        AddFiles(paths);
        if (!refused.empty()) {
            TUI_ShowRefusedFiles("Files not added", refused);
        }
    });
}

void FileDropped(tui_window_t *, const char *path, void *) {
    const std::string dropped = path;
    PresetsLater([dropped] { AddFiles({dropped}); });
}

// ---------------------------------------------------------------- keys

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

// A click on a file's mark ("[x]") switches the file; a click on the rest
// of its row selects it (to move it or take it out), as switching it on
// every click would leave the mouse no way to pick a file without changing
// it.
int EditorMouseListener(tui_window_t *, int column, int row, int button, void *) {
    tui_widget_t *file_row =
        PresetsClickedRow(editor.files_pane, editor.file_rows, column, row, button);
    if (file_row == nullptr || column < file_row->x + kFileMarkWidth) {
        return 0; // on a mark, the row's own press: switched
    }
    PresetsSelectClickedRow(editor.window, editor.files_pane, editor.files, file_row);
    return 1;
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
        PresetsLater([i] { ToggleFile(i); });
        return 1;
    case 'u':
    case 'U':
    case 'd':
    case 'D': {
        const int delta = key == 'u' || key == 'U' ? -1 : 1;
        PresetsLater([i, delta] {
            const size_t to = MovePresetFile(editor.preset, i, delta);
            StoreEditor();
            RebuildFiles(to);
        });
        return 1;
    }
    case TUI_KEY_DEL:
        PresetsLater([i] {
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

// ---------------------------------------------------------------- the window

void EditorClosed(tui_widget_t *, void *) {
    StoreEditor();
    const size_t index = editor.index;
    const preset_editor_hooks_t hooks = editor.hooks;
    editor = editor_t{};
    if (hooks.closed != nullptr) {
        PresetsLater([index, hooks] { hooks.closed(index); });
    }
}

void AnyChange(tui_widget_t *, void *) {
    StoreEditor();
}

void LaunchFromEditor(tui_widget_t *, void *) {
    StoreEditor();
    const size_t index = editor.index;
    const preset_editor_hooks_t hooks = editor.hooks;
    if (hooks.launch != nullptr) {
        PresetsLater([index, hooks] { hooks.launch(index); });
    }
}

} // namespace

void OpenPresetEditor(size_t index, preset_editor_hooks_t hooks) {
    preset_list_t &list = Presets();
    if (index >= list.presets.size()) {
        return;
    }
    editor = editor_t{};
    editor.index = index;
    editor.hooks = hooks;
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
    FillSkillLabels();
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
    parameters_box_t *parameters = CreateParametersBox(&editor.parameters, kParametersWidth + 1);
    TUI_Connect(parameters->inputbox, "changed", AnyChange, nullptr);
    TUI_AppendWidgets(window, TUI_CreateLabel("Parameters"), parameters);

    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateBrowseAction(window));
    tui_window_action_t *launch = TUI_CreateWindowAction(TUI_KEY_F10, "Launch");
    TUI_Connect(launch, "pressed", LaunchFromEditor, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, launch);
    TUI_SetWindowKeyListener(window, EditorKeyListener, nullptr);
    TUI_SetWindowDropListener(window, FileDropped, nullptr);
    TUI_SetWindowMouseListener(window, EditorMouseListener, nullptr);
    TUI_Connect(window, "closed", EditorClosed, nullptr);
}
