// The Tallowmere widget gallery: a menu that opens one window per widget
// kind, so the toolkit can be seen and tried without the setup program.
// Escape closes a window; closing the menu ends the program.
#include <cstdio>
#include <string>

#include "tallowmere/tallowmere.h"

namespace {

// The values the gallery's widgets edit; they live for the whole run.
struct gallery_state_t {
    // Kept when the Buttons window closes, so the count runs on: after three presses, the first
    // press in a reopened window reads "Pressed 4 times".
    int presses = 0;
    // The label in the most recently opened Buttons window. GAL_OpenButtons sets it before any
    // button that runs GAL_CountPress can be pressed; until then it is null.
    tui_label_t *press_label = nullptr;
    int fullscreen = 1;
    int grab_mouse = 0;
    // Stored in the negative: 0 means sound is on, so the inverted check box shows this value as
    // ticked.
    int no_sound = 0;
    // Holds the value given to the chosen radio button, not a size in pixels: 1 selects "800x600".
    int screen_size = 1;
    // 0 is Cooperative and 1 is Deathmatch; the radio buttons write these numbers and the
    // conditionals compare against them.
    int game_type = 0;
    int fast_monsters = 0;
    int timer = 10;
    // May hold no string at all, which is why main tests it before reading the text.
    tui_string_t player_name = std::string("Player");
    int port = 2342;
    int volume = 8;
    float acceleration = 2.0f;
    // An index into kMusicDevices, counted from 0: 1 is "OPL Synth". The skill below indexes
    // kSkills the same way, so 2 is "Hurt me plenty."
    int music_device = 1;
    int skill = 2;
    tui_string_t wad_path;
    tui_string_t patch_dir = std::string("/usr/share/midi/freepats");
    // One value per row of the scroll pane; the loop in GAL_OpenScrollPane runs to the same 40, so
    // the two must change together.
    int key_values[40] = {};
};

// Widgets are given the addresses of these fields, so the object must outlast every window. It
// also carries edits from one opening of a window to the next.
gallery_state_t state;

// The length is passed by hand as 5 in GAL_OpenDropdowns; adding or removing an entry here, or in
// kSkills, means changing that number too.
const char *kMusicDevices[] = {"Disabled", "OPL Synth", "Native MIDI", "GUS emulation",
                               "Fluidsynth"};
const char *kSkills[] = {"I'm too young to die.", "Hey, not too rough.", "Hurt me plenty.",
                         "Ultra-Violence.", "Nightmare!"};
// No length goes with this list to the file selector, so the closing null marks its end.
const char *kWadExtensions[] = {"wad", "lmp", nullptr};

void GAL_OpenLabels(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Labels");
    // Wider than any of the label texts, which leaves room for the centred and right-aligned ones
    // to stand apart from the left edge.
    TUI_SetColumnWidths(window, 40);
    tui_label_t *left = TUI_CreateLabel("Left aligned\n(the default)");
    tui_label_t *centre = TUI_CreateLabel("Centred in its cell,\nline by line");
    tui_label_t *right = TUI_CreateLabel("Right aligned\nto the window's edge");
    tui_label_t *coloured = TUI_CreateLabel("A label in its own colour");
    TUI_SetWidgetAlign(centre, TUI_HORIZ_CENTER);
    TUI_SetWidgetAlign(right, TUI_HORIZ_RIGHT);
    TUI_SetFGColor(coloured, TUI_COLOR_YELLOW);
    // The argument list has no count; the final nullptr ends it, here and in every other
    // TUI_AppendWidgets call.
    TUI_AppendWidgets(window, left, TUI_CreateSeparator(nullptr), centre,
                      TUI_CreateSeparator(nullptr), right, TUI_CreateSeparator("Colour"), coloured,
                      nullptr);
}

void GAL_CountPress(tui_widget_t *, void *) {
    char text[64];
    ++state.presses;
    // The ending depends on the count: 1 gives "Pressed 1 time", 2 gives "Pressed 2 times".
    std::snprintf(text, sizeof(text), "Pressed %i time%s", state.presses,
                  state.presses == 1 ? "" : "s");
    TUI_SetLabelText(state.press_label, text);
}

void GAL_ShowMessage(tui_widget_t *, void *) {
    TUI_MessageBox("Message", "This is a message box.\nEscape closes it.");
}

void GAL_OpenButtons(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Buttons");
    state.press_label = TUI_CreateLabel("Not pressed yet");
    TUI_AppendWidgets(window, TUI_CreateButtonWithAction("Press me", GAL_CountPress, nullptr),
                      TUI_CreateButtonWithAction("Open a message box", GAL_ShowMessage, nullptr),
                      TUI_CreateSeparator(nullptr), state.press_label, nullptr);
}

void GAL_OpenCheckBoxes(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Check boxes");
    TUI_AppendWidgets(window, TUI_CreateCheckBox("Full screen", &state.fullscreen),
                      TUI_CreateCheckBox("Grab the mouse", &state.grab_mouse),
                      TUI_CreateInvertedCheckBox("Sound on (inverted no_sound)", &state.no_sound),
                      nullptr);
}

void GAL_OpenRadioButtons(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Radio buttons");
    // The four buttons share one variable and differ only in their value, which makes them a
    // single group: choosing one unselects the others.
    TUI_SetTableColumns(window, 2);
    TUI_AppendWidgets(window, TUI_CreateSeparator("Window size"),
                      TUI_CreateRadioButton("640x480", &state.screen_size, 0),
                      TUI_CreateRadioButton("800x600", &state.screen_size, 1),
                      TUI_CreateRadioButton("1280x960", &state.screen_size, 2),
                      TUI_CreateRadioButton("1600x1200", &state.screen_size, 3), nullptr);
}

void GAL_OpenConditionals(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Conditionals");
    // Both conditionals watch game_type: at 0 the "Fast monsters" box is offered, at 1 the time
    // limit. A conditional takes one widget, so the label and its spin control are first joined in
    // a horizontal box.
    TUI_AppendWidgets(
        window, TUI_CreateLabel("The rows below follow the game type:"),
        TUI_CreateRadioButton("Cooperative", &state.game_type, 0),
        TUI_CreateRadioButton("Deathmatch", &state.game_type, 1), TUI_CreateSeparator(nullptr),
        TUI_CreateConditional(&state.game_type, 0,
                              TUI_CreateCheckBox("Fast monsters", &state.fast_monsters)),
        TUI_CreateConditional(&state.game_type, 1,
                              TUI_CreateHorizBox(TUI_CreateLabel("Time limit "),
                                                 TUI_CreateSpinControl(&state.timer, 0, 60),
                                                 nullptr)),
        nullptr);
}

void GAL_OpenInputBoxes(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Input boxes");
    TUI_SetTableColumns(window, 2);
    // Widgets fill the two columns in order, so each label must come right before its box. Five
    // characters are enough for the highest UDP port, 65535.
    TUI_AppendWidgets(window, TUI_CreateLabel("Player name "),
                      TUI_CreateInputBox(&state.player_name, 20), TUI_CreateLabel("UDP port "),
                      TUI_CreateIntInputBox(&state.port, 5), nullptr);
    TUI_AppendWidget(window, TUI_CreateSeparator(nullptr));
    TUI_AppendWidget(window, TUI_CreateLabel("Enter edits, Enter stores, Escape abandons."));
}

void GAL_OpenSpinControls(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Spin controls");
    TUI_SetTableColumns(window, 2);
    TUI_AppendWidgets(window, TUI_CreateLabel("Volume (0-15) "),
                      TUI_CreateSpinControl(&state.volume, 0, 15), TUI_CreateLabel("Acceleration "),
                      TUI_CreateFloatSpinControl(&state.acceleration, 1.0f, 5.0f), nullptr);
}

void GAL_OpenDropdowns(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Drop-down lists");
    TUI_SetTableColumns(window, 2);
    TUI_AppendWidgets(window, TUI_CreateLabel("Music device "),
                      TUI_CreateDropdownList(&state.music_device, kMusicDevices, 5),
                      TUI_CreateLabel("Skill "), TUI_CreateDropdownList(&state.skill, kSkills, 5),
                      nullptr);
}

void GAL_OpenScrollPane(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Scroll pane");
    tui_table_t *table = TUI_CreateTable(2);
    // The first column has to fit the longest name, "Setting number 40", which is 17 characters.
    TUI_SetColumnWidths(table, 24, 6);
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Setting number %i", i + 1);
        TUI_AppendWidgets(table, TUI_CreateLabel(name),
                          TUI_CreateSpinControl(&state.key_values[i], 0, 99), nullptr);
    }
    TUI_AppendWidgets(window, TUI_CreateLabel("Forty rows in a pane 12 rows high:"),
                      TUI_CreateScrollPane(0, 12, table), nullptr);
}

void GAL_OpenFileSelector(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("File selectors");
    TUI_SetTableColumns(window, 2);
    // Both selectors edit a path; the second passes TUI_DIRECTORY where the first passes its
    // extensions, and so picks a folder instead of a file.
    TUI_AppendWidgets(
        window, TUI_CreateLabel("WAD file "),
        TUI_CreateFileSelector(&state.wad_path, 34, "Select a WAD file", kWadExtensions),
        TUI_CreateLabel("GUS patches "),
        TUI_CreateFileSelector(&state.patch_dir, 34, "Select directory containing GUS patches",
                               TUI_DIRECTORY),
        nullptr);
}

void GAL_OpenMenu() {
    tui_window_t *menu = TUI_CreateWindow("Tallowmere gallery");
    TUI_AppendWidgets(menu, TUI_CreateButtonWithAction("Labels", GAL_OpenLabels, nullptr),
                      TUI_CreateButtonWithAction("Buttons", GAL_OpenButtons, nullptr),
                      TUI_CreateButtonWithAction("Check boxes", GAL_OpenCheckBoxes, nullptr),
                      TUI_CreateButtonWithAction("Radio buttons", GAL_OpenRadioButtons, nullptr),
                      TUI_CreateButtonWithAction("Conditionals", GAL_OpenConditionals, nullptr),
                      TUI_CreateButtonWithAction("Input boxes", GAL_OpenInputBoxes, nullptr),
                      TUI_CreateButtonWithAction("Spin controls", GAL_OpenSpinControls, nullptr),
                      TUI_CreateButtonWithAction("Drop-down lists", GAL_OpenDropdowns, nullptr),
                      TUI_CreateButtonWithAction("Scroll pane", GAL_OpenScrollPane, nullptr),
                      TUI_CreateButtonWithAction("File selectors", GAL_OpenFileSelector, nullptr),
                      TUI_CreateButtonWithAction("Message box", GAL_ShowMessage, nullptr), nullptr);
    TUI_SetWindowAction(menu, TUI_WINDOW_LEFT, TUI_CreateWindowAction(TUI_KEY_ESCAPE, "Quit"));
    // This must follow TUI_SetWindowAction, since it reads the action just put in the left slot.
    // The lambda captures nothing, as a plain callback requires, and receives the menu through its
    // data argument.
    TUI_Connect(
        menu->actions[TUI_WINDOW_LEFT], "pressed",
        [](tui_widget_t *, void *data) { TUI_CloseWindow(static_cast<tui_window_t *>(data)); },
        menu);
}

} // namespace

int main(int, char **) {
    // Zero means failure. The screen has to be up before the menu is built, and TUI_RunMainLoop
    // holds control until the menu is closed.
    if (!TUI_Init()) {
        std::fprintf(stderr, "Failed to initialize GUI\n");
        return 1;
    }
    TUI_SetDesktopTitle("Tallowmere widget gallery");
    GAL_OpenMenu();
    TUI_RunMainLoop();
    TUI_Shutdown();
    // The values belong to the gallery and not to the widgets, so they can still be read after
    // shutdown. With nothing edited this prints "Name: Player, port 2342, volume 8, acceleration
    // 2.0".
    std::printf("Name: %s, port %i, volume %i, acceleration %.1f\n",
                state.player_name ? state.player_name->c_str() : "(none)", state.port, state.volume,
                static_cast<double>(state.acceleration));
    return 0;
}
