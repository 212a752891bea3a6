// The mouse windows, the mouse-button widget and the mouse settings.
//
// Index: settings; mouse-button widget and its capture prompt; duplicates;
// the two windows.
#include "setup/controls/mouse.h"

#include <cstdio>

#include "config/m_config.h"
#include "config/m_controls.h"
#include "gamedata/game_mode.h"
#include "setup/controls/binding_widget.h"
#include "setup/controls/setting_controls.h"
#include "setup/core/mode.h"
#include "setup/launching/execute_window.h"

// Holds the mouse settings and builds the two windows that edit them and the button bindings. The
// check boxes, spin controls and binding widgets are all given the address of the variable they
// change, so there is no separate step that copies values back. A binding widget opens a prompt,
// the prompt's listener stores the pressed button and emits "set", and the handler that
// MouseWidget connected to that signal takes the button away from the other bindings. The extra
// window is filled from a table of rows, filtered by the current game.
int use_mouse = 1;
// Stored in the negative, so the window shows it through an inverted check box: "Allow vertical
// mouse movement" is ticked while this is 0.
int novert = 0;
int grabmouse = 1;
int mouse_sensitivity = 5;
int mouse_threshold = 10;
float mouse_acceleration = 2.0f;

// These addresses also identify the settings: CreateSettingSpinControl passes the same pointer to
// M_NameOfBoundVariable to name a setting whose value it had to change.
void BindMouseSettings() {
    M_BindInt("use_mouse", &use_mouse);
    M_BindInt("novert", &novert);
    M_BindInt("grabmouse", &grabmouse);
    M_BindInt("mouse_sensitivity", &mouse_sensitivity);
    M_BindInt("mouse_threshold", &mouse_threshold);
    M_BindFloat("mouse_acceleration", &mouse_acceleration);
}

// ---------------------------------------------------------------- widget

namespace {

constexpr int kMouseWidgetWidth = 10;
// Room for the longest numbered name: "BUTTON #" is 8 characters, a positive int has at most 10
// digits, and the terminator makes 19.
constexpr size_t kButtonNameBytes = 20;
constexpr const char *kMouseHelpPage = "setup-mouse";

// Bound values: 0 left, 1 right, 2 middle, 3 and 4 the wheel, then further
// buttons; the toolkit's mouse codes are these plus TUI_MOUSE_BASE.
constexpr int kFirstNumberedButton = 5;

void MouseWidgetSize(tui_widget_t *widget) {
    widget->w = kMouseWidgetWidth;
    widget->h = 1;
}

// The bound button's name as the widget shows it.
std::string MouseButtonName(tui_widget_t *widget) {
    static const char *const kNames[kFirstNumberedButton] = {"LEFT", "RIGHT", "MID", "WHEEL UP",
                                                             "WHEEL DOWN"};
    const int value = *static_cast<mouse_binding_widget_t *>(widget)->button;
    // Stays in place for every negative value, not just kNoButton, so a negative number never
    // indexes kNames.
    char name[kButtonNameBytes] = "(none)";
    // Tested first so that the name table is indexed only with 0 to 4. A stored 5 is shown as
    // "BUTTON #4".
    if (value >= kFirstNumberedButton) {
        // SDL's numbering of the further buttons, as the game counts them.
        std::snprintf(name, sizeof(name), "BUTTON #%i", value - 1);
    } else if (value >= 0) {
        std::snprintf(name, sizeof(name), "%s", kNames[value]);
    }
    return name;
}

void MouseWidgetDraw(tui_widget_t *widget) {
    // The temporary string lives until the end of this statement, so the pointer is valid for the
    // whole call but must not be kept after it.
    DrawBindingText(widget, MouseButtonName(widget).c_str(), kMouseWidgetWidth);
}

void MouseWidgetDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    out->kind = "mouse button";
    out->value = MouseButtonName(widget);
}

// Every press the prompt gets, wherever the pointer is (its own "Close"
// included), becomes the binding; only Escape cancels.
int MousePromptListener(tui_window_t *prompt, int, int, int button, void *user_data) {
    auto *mouse_widget = static_cast<mouse_binding_widget_t *>(user_data);
    *mouse_widget->button = button - TUI_MOUSE_BASE;
    // The new value has to be in the variable before the signal goes out, because
    // ClearDuplicateMouseButtons compares the other bindings with the variable itself.
    if (mouse_widget->check_conflicts) {
        TUI_EmitSignal(mouse_widget, "set");
    }
    TUI_CloseWindow(prompt);
    return 1;
}

void StartMouseCapture(tui_widget_t *widget) {
    auto *mouse_widget = static_cast<mouse_binding_widget_t *>(widget);
    // Decided now and kept in the widget, since the listener runs later, when Shift may have been
    // released or pressed.
    mouse_widget->check_conflicts = CaptureChecksConflicts();
    tui_window_t *prompt = TUI_MessageBox(nullptr, "Press the new mouse button...");
    TUI_SetWindowMouseListener(prompt, MousePromptListener, mouse_widget);
    SpeakCaptureHint(false);
}

// Nothing to release: the widget only points at its binding variable and does not own it.
void MouseWidgetDestroy(tui_widget_t *) {}

// The entries are matched by position, so their order must follow tui_widget_class_t. The key
// handler is a template told which member holds the variable, which value means unbound and what
// starts a capture; the mouse handler starts the same capture.
const tui_widget_class_t mouse_binding_widget_class = {
    TUI_AlwaysSelectable,
    MouseWidgetSize,
    MouseWidgetDraw,
    BindingKeyPress<mouse_binding_widget_t, &mouse_binding_widget_t::button, kNoButton,
                    StartMouseCapture>,
    MouseWidgetDestroy,
    TUI_ActivatingMousePress<StartMouseCapture>,
    nullptr,
    nullptr,
    MouseWidgetDescribe,
};

// The bindings that may not share a button; the turn buttons have no widget
// but are cleared all the same, or the game would turn on a fire click.
int *const mouse_button_vars[] = {
    &mouseb_fire,        &mouseb_strafe,      &mouseb_forward,  &mouseb_strafeleft,
    &mouseb_straferight, &mouseb_backward,    &mouseb_use,      &mouseb_jump,
    &mouseb_prevweapon,  &mouseb_nextweapon,  &mouseb_speed,    &mouseb_invleft,
    &mouseb_invright,    &mouseb_useartifact, &mouseb_turnleft, &mouseb_turnright,
};

} // namespace

// Does not connect "set" itself: a widget made here directly clears no duplicates until its caller
// connects the handler, as MouseWidget does.
mouse_binding_widget_t *CreateMouseBindingWidget(int *variable) {
    auto *widget = TUI_AllocWidget<mouse_binding_widget_t>(&mouse_binding_widget_class);
    widget->button = variable;
    widget->check_conflicts = 1;
    return widget;
}

// Compares addresses to spare the variable just set, then values to find clashes. If fire holds 0
// and the user binds "Use" to 0, mouseb_fire becomes kNoButton and mouseb_use keeps 0. Should the
// variable itself be unbound, the other unbound ones match too, but are only rewritten with the
// value they have.
void ClearDuplicateMouseButtons(tui_widget_t *, void *user_data) {
    const int *variable = static_cast<int *>(user_data);
    for (int *other : mouse_button_vars) {
        if (other != variable && *other == *variable) {
            *other = kNoButton;
        }
    }
}

// ---------------------------------------------------------------- windows

namespace {

// The same variable must go to the widget and to the signal as user_data; with two different ones
// the handler would spare the wrong binding.
mouse_binding_widget_t *MouseWidget(int *variable) {
    mouse_binding_widget_t *widget = CreateMouseBindingWidget(variable);
    TUI_Connect(widget, "set", ClearDuplicateMouseButtons, variable);
    return widget;
}

struct mouse_button_row_t {
    const char *label;
    int *variable;
    int games; // MissionBit values of the games that show it
};

// Shown two to a line, in this order. The eight rows for all games come first and fill four lines,
// so leaving out later rows for some games does not shift the pairs above them.
const mouse_button_row_t extra_mouse_buttons[] = {
    {"Move forward", &mouseb_forward, kAllGames},
    {"Strafe left", &mouseb_strafeleft, kAllGames},
    {"Move backward", &mouseb_backward, kAllGames},
    {"Strafe right", &mouseb_straferight, kAllGames},
    {"Previous weapon", &mouseb_prevweapon, kAllGames},
    {"Strafe on", &mouseb_strafe, kAllGames},
    {"Next weapon", &mouseb_nextweapon, kAllGames},
    {"Run", &mouseb_speed, kAllGames},
    {"Inventory left", &mouseb_invleft, kRavenGames},
    {"Inventory right", &mouseb_invright, kRavenGames},
    {"Use artifact", &mouseb_useartifact, kRavenGames},
    {"Jump", &mouseb_jump, kJumpGames},
};

} // namespace

void OpenMouseWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Mouse configuration");
    TUI_SetTableColumns(window, 2);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, CreateTestAction());
    TUI_SetWindowHelpPage(window, kMouseHelpPage);

    // The table has two columns, and the overflow marker after each check box lets it run across
    // both. Building the spin controls may already change settings: a mouse_sensitivity of 300
    // becomes 256 when the window opens. The closing nullptr ends the argument list and must stay
    // last.
    TUI_AppendWidgets(
        window, TUI_CreateCheckBox("Enable mouse", &use_mouse), TUI_TABLE_OVERFLOW_RIGHT,
        TUI_CreateInvertedCheckBox("Allow vertical mouse movement", &novert),
        TUI_TABLE_OVERFLOW_RIGHT, TUI_CreateCheckBox("Grab mouse in windowed mode", &grabmouse),
        TUI_TABLE_OVERFLOW_RIGHT, TUI_CreateCheckBox("Double click acts as \"use\"", &dclick_use),
        TUI_TABLE_OVERFLOW_RIGHT,

        TUI_CreateSeparator("Mouse motion"), TUI_CreateLabel("Speed"),
        CreateSettingSpinControl(&mouse_sensitivity, 1, 256), TUI_CreateLabel("Acceleration"),
        CreateSettingSpinControl(&mouse_acceleration, 1.0f, 5.0f),
        TUI_CreateLabel("Acceleration threshold"),
        CreateSettingSpinControl(&mouse_threshold, 0, 32),

        TUI_CreateSeparator("Buttons"), TUI_CreateLabel("Fire/Attack"), MouseWidget(&mouseb_fire),
        TUI_CreateLabel("Use"), MouseWidget(&mouseb_use),
        TUI_CreateButtonWithAction("More controls...", OpenExtraMouseWindow, nullptr), nullptr);
}

void OpenExtraMouseWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Additional mouse buttons");
    TUI_SetWindowHelpPage(window, kMouseHelpPage);

    tui_table_t *table = TUI_CreateTable(4);
    // Two label and widget pairs side by side; 11 is the widget's 10 columns plus one that
    // separates it from the next label.
    TUI_SetColumnWidths(table, 16, 11, 16, 10);
    for (const mouse_button_row_t &row : extra_mouse_buttons) {
        if (CurrentGameIn(row.games)) {
            // Label and widget are added together or not at all, which keeps each widget in the
            // column beside its label.
            TUI_AppendWidgets(table, TUI_CreateLabel(row.label), MouseWidget(row.variable),
                              nullptr);
        }
    }
    TUI_AppendWidget(window, table);
}
