// The "Play with mods" list: the game's presets, the name prompt and the
// delete question, and the launch that comes back to the list. The editor
// of one preset is presets_editor.cpp.
//
// Index: helpers; the list window; prompts; the editor; launching.
#include "setup/mods/presets_window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/m_misc.h"
#include "config/m_config.h"
#include "setup/core/mode.h"
#include "setup/launching/execute.h"
#include "setup/launching/execute_window.h"
#include "setup/mods/presets.h"
#include "setup/mods/presets_editor.h"
#include "setup/mods/presets_file.h"
#include "setup/mods/presets_launch.h"
#include "setup/mods/presets_ui.h"

namespace {

constexpr const char *kListTitle = "Play with mods";
constexpr const char *kListHelpPage = "setup-presets";
constexpr int kNameColumn = 26; // characters of the list's name column
constexpr int kIwadColumn = 20;
constexpr int kListRows = 12; // presets shown before the list scrolls
constexpr int kNameBoxWidth = 40;

// ---------------------------------------------------------------- helpers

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
    PresetsLater([index] { LaunchPreset(index); });
}

// Fills the list again from the presets, selecting `select` (or the last
// launched one).
void RebuildList(std::optional<size_t> select = std::nullopt) {
    if (list_window.rows == nullptr) {
        return;
    }
    const preset_list_t &list = Presets();
    if (!select) {
        select = LastLaunchedPreset(list, PresetsGameName());
    }
    TUI_ClearTable(list_window.rows);
    list_window.shown = PresetsOfGame(list, PresetsGameName());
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
    PresetsDropTasks();
}

void ReturnSettingChanged(tui_widget_t *, void *) {
    Presets().return_after_game = list_window.return_after_game != 0;
    SavePresetsAndReport();
}

void EditSelected(tui_widget_t *, void *) {
    if (const std::optional<size_t> index = SelectedPreset()) {
        const size_t i = *index;
        PresetsLater([i] { OpenEditor(i); });
    }
}

void LaunchSelected(tui_widget_t *, void *) {
    if (const std::optional<size_t> index = SelectedPreset()) {
        const size_t i = *index;
        PresetsLater([i] { LaunchPreset(i); });
    }
}

void OpenDeleteQuestion(size_t index);

// A click on a preset selects it; a click on the one selected launches it,
// as Enter does. Were the first click to launch, the mouse could pick no
// preset to edit, rename or delete, and a stray click would start a game.
int ListMouseListener(tui_window_t *, int column, int row, int button, void *) {
    tui_widget_t *clicked =
        PresetsClickedRow(list_window.pane, list_window.buttons, column, row, button);
    if (clicked == nullptr || clicked->focused) {
        return 0; // on the selected one, the row's own press: the launch
    }
    PresetsSelectClickedRow(list_window.window, list_window.pane, list_window.rows, clicked);
    return 1;
}

int ListKeyListener(tui_window_t *, int key, void *) {
    const std::optional<size_t> selected = SelectedPreset();
    switch (key) {
    case 'n':
    case 'N':
        PresetsLater([] { OpenNamePrompt(std::nullopt); });
        return 1;
    case 'r':
    case 'R':
        if (selected) {
            const size_t i = *selected;
            PresetsLater([i] { OpenNamePrompt(i); });
        }
        return 1;
    case 'd':
    case 'D':
        if (selected) {
            const size_t i = *selected;
            PresetsLater([i] {
                const std::optional<size_t> copy = DuplicatePreset(Presets(), i);
                SavePresetsAndReport();
                RebuildList(copy);
            });
        }
        return 1;
    case TUI_KEY_DEL:
        if (selected) {
            const size_t i = *selected;
            PresetsLater([i] { OpenDeleteQuestion(i); });
        }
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
    const char *problem = PresetNameProblem(list, PresetsGameName(), name, rename);
    if (problem != nullptr) {
        ShowPresetsMessage("Cannot use this name", std::string("The name cannot be used: ") +
                                                       problem + ".\nPress Enter to type another.");
        return;
    }
    TUI_CloseWindow(name_prompt.window);
    std::optional<size_t> index = rename;
    if (rename) {
        RenamePreset(list, *rename, name);
    } else {
        index = AddPreset(list, PresetsGameName(), name);
    }
    SavePresetsAndReport();
    RebuildList(index);
    if (!rename && index) {
        OpenEditor(*index);
    }
}

void NameTyped(tui_widget_t *, void *) {
    PresetsLater(ApplyName);
}

void ForgetNamePrompt(tui_widget_t *, void *) {
    name_prompt.window = nullptr;
}

// Escape closes the prompt, also while the name is being typed: typing
// starts with the prompt, so leaving the edit alone would leave the player
// in a prompt with nothing more to ask. The name typed so far is dropped.
int NamePromptKeyListener(tui_window_t *, int key, void *) {
    if (key != TUI_KEY_ESCAPE) {
        return 0;
    }
    PresetsLater([] {
        if (name_prompt.window != nullptr) {
            TUI_CloseWindow(name_prompt.window);
        }
    });
    return 1;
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
    TUI_SetWindowKeyListener(window, NamePromptKeyListener, nullptr);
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
    PresetsLater([yes] {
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
        SavePresetsAndReport();
        // The neighbour of the same game takes the selection.
        std::optional<size_t> next;
        for (size_t i : PresetsOfGame(list, PresetsGameName())) {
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

void OpenEditor(size_t index) {
    preset_editor_hooks_t hooks;
    // The list shows the new count and IWAD.
    hooks.closed = [](size_t edited) { RebuildList(edited); };
    hooks.launch = [](size_t edited) { LaunchPreset(edited); };
    OpenPresetEditor(index, hooks);
}

// ---------------------------------------------------------------- launching

void LaunchPreset(size_t index) {
    preset_list_t &list = Presets();
    if (index >= list.presets.size()) {
        return;
    }
    const std::string problem = PresetLaunchProblem(list.presets[index]);
    if (!problem.empty()) {
        ShowPresetsMessage("Cannot launch the preset", problem);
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
        ShowPresetsMessage("Failed to start the game",
                           "The game could not be started:\n" + GetLaunchError());
    }
    ShowPresetsFileMessage();
}

} // namespace

void OpenPresetsWindow(tui_widget_t *, void *) {
    preset_list_t &list = Presets();
    list_window = list_window_t{};
    PresetsDropTasks();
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
    // The keys the action line has no room for; E edits and Enter launches
    // there. F4 is left to its meaning elsewhere: browsing for a file.
    TUI_AppendWidget(window, TUI_CreateLabel("N=New  R=Rename  D=Duplicate  DEL=Delete"));

    tui_window_action_t *edit = TUI_CreateWindowAction('e', "Edit");
    TUI_Connect(edit, "pressed", EditSelected, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, edit);
    tui_window_action_t *launch = TUI_CreateWindowAction(TUI_KEY_ENTER, "Launch");
    TUI_Connect(launch, "pressed", LaunchSelected, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, launch);
    TUI_SetWindowKeyListener(window, ListKeyListener, nullptr);
    TUI_SetWindowMouseListener(window, ListMouseListener, nullptr);
    TUI_Connect(window, "closed", ForgetListWindow, nullptr);

    ShowPresetsFileMessage();
}
