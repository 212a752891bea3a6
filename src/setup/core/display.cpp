// The display windows and their settings.
#include "setup/core/display.h"

#include <SDL.h>

#include <cstdio>
#include <iterator>

#include "gamedata/game_mode.h"
#include "setup/core/mode.h"

// Holds the display settings, binds those the current game has, and builds the display windows.
// The window-size list is derived from aspect_ratio_correct and the stored width and height; it is
// filled when the display window opens and again when the advanced window's aspect box changes.
// For that, the size table is passed as user_data from one window to the other. Choosing a size
// writes width and height back. Binding depends on current_mission, so the game must be chosen
// first, and the video driver step needs video_driver to have been loaded.
int video_display = 0;
int aspect_ratio_correct = 1;
int integer_scaling = 0;
int smooth_pixel_scaling = 1;
int fullscreen = 1;
int fullscreen_width = 0, fullscreen_height = 0;
int window_width = 800, window_height = 600;
int startup_delay = 1000;
config_string_t video_driver = std::string();
config_string_t window_position = std::string();
int usegamma = 0;
int png_screenshots = 0;
int vga_porch_flash = 0;
int force_software_renderer = 0;
int max_scaling_buffer_pixels = 16000000;
int show_endoom = 1;
int show_diskicon = 1;
int graphical_startup = 1;

namespace {

// The display settings only some games have, bound and shown by one rule.
bool GameHasEndoom() {
    return current_mission == MISSION_DOOM || current_mission == MISSION_HERETIC ||
           current_mission == MISSION_STRIFE;
}
// Used for binding only; neither window here has a control for show_diskicon.
bool GameHasDiskIcon() {
    return current_mission == MISSION_DOOM || current_mission == MISSION_STRIFE;
}
bool GameHasGraphicalStartup() {
    return current_mission == MISSION_HERETIC || current_mission == MISSION_HEXEN ||
           current_mission == MISSION_STRIFE;
}

} // namespace

void BindDisplaySettings() {
    M_BindInt("video_display", &video_display);
    M_BindInt("aspect_ratio_correct", &aspect_ratio_correct);
    M_BindInt("integer_scaling", &integer_scaling);
    M_BindInt("smooth_pixel_scaling", &smooth_pixel_scaling);
    M_BindInt("fullscreen", &fullscreen);
    M_BindInt("fullscreen_width", &fullscreen_width);
    M_BindInt("fullscreen_height", &fullscreen_height);
    M_BindInt("window_width", &window_width);
    M_BindInt("window_height", &window_height);
    M_BindInt("startup_delay", &startup_delay);
    M_BindString("video_driver", &video_driver);
    M_BindString("window_position", &window_position);
    M_BindInt("usegamma", &usegamma);
    M_BindInt("png_screenshots", &png_screenshots);
    M_BindInt("vga_porch_flash", &vga_porch_flash);
    M_BindInt("force_software_renderer", &force_software_renderer);
    M_BindInt("max_scaling_buffer_pixels", &max_scaling_buffer_pixels);

    // For a game that fails one of these tests the variable still exists with its initial value,
    // but is not tied to the configuration.
    if (GameHasEndoom()) {
        M_BindInt("show_endoom", &show_endoom);
    }
    if (GameHasDiskIcon()) {
        M_BindInt("show_diskicon", &show_diskicon);
    }
    if (GameHasGraphicalStartup()) {
        M_BindInt("graphical_startup", &graphical_startup);
    }
}

// ---------------------------------------------------------------- windows

const window_size_t window_sizes_corrected[9] = {
    {320, 240},  {512, 400},  {640, 480},   {800, 600},   {960, 720},
    {1024, 800}, {1280, 960}, {1600, 1200}, {1920, 1440},
};

// Whole multiples of 320x200, from one to five times. The array length is repeated in the header
// and must be changed in both places.
const window_size_t window_sizes_uncorrected[5] = {
    {320, 200}, {640, 400}, {960, 600}, {1280, 800}, {1600, 1000},
};

namespace {

constexpr const char *kDisplayHelpPage = "setup-display";
constexpr int kSizeColumnWidth = 14;
// Fourteen characters and the terminator. The stored size can be any pair of ints, so a very long
// label is cut short by snprintf instead of overrunning the buffer.
constexpr int kSizeLabelBytes = 15;

// The current size when the offered list lacks it, so the list always shows
// what the game will use.
window_size_t spare_window_size;

// Which entry of the size list is chosen: the one whose width and height
// are the stored ones. A width alone would show 1280x800 as chosen while
// 1280x960 is what is saved.
int window_size_choice = 0;

void SetWindowSize(tui_widget_t *, void *user_data) {
    const auto *size = static_cast<const window_size_t *>(user_data);
    window_width = size->w;
    window_height = size->h;
}

// The button's signal keeps the address of size, so it must refer to something that outlives the
// button: an entry of the constant lists or spare_window_size, never a local. The const_cast only
// gets the pointer through void *; SetWindowSize reads it as const again.
void AppendSizeButton(tui_table_t *size_table, const window_size_t &size, int index) {
    char label[kSizeLabelBytes];
    std::snprintf(label, sizeof(label), "%ix%i", size.w, size.h);
    tui_radiobutton_t *button = TUI_CreateRadioButton(label, &window_size_choice, index);
    TUI_Connect(button, "selected", SetWindowSize, const_cast<window_size_t *>(&size));
    TUI_AppendWidget(size_table, button);
}

void RefillSizeList(tui_widget_t *, void *user_data) {
    FillWindowSizeList(static_cast<tui_table_t *>(user_data));
}

} // namespace

void FillWindowSizeList(tui_table_t *size_table) {
    const window_size_t *sizes = window_sizes_uncorrected;
    size_t count = std::size(window_sizes_uncorrected);
    if (aspect_ratio_correct == 1) {
        sizes = window_sizes_corrected;
        count = std::size(window_sizes_corrected);
    }

    // The table is reused on every refill, so without this the new sizes would be added below the
    // old ones.
    TUI_ClearTable(size_table);
    TUI_SetColumnWidths(size_table, kSizeColumnWidth, kSizeColumnWidth, kSizeColumnWidth);
    TUI_AppendWidget(size_table, TUI_CreateSeparator("Window size"));

    // Means no match yet. The buttons hold the address of window_size_choice, so it can be settled
    // after they are created.
    window_size_choice = -1;
    for (size_t i = 0; i < count; ++i) {
        AppendSizeButton(size_table, sizes[i], static_cast<int>(i));
        if (sizes[i].w == window_width && sizes[i].h == window_height) {
            window_size_choice = static_cast<int>(i);
        }
    }
    // With aspect correction off and 1280x960 stored, none of the five sizes match, so a sixth
    // button is added with index 5 and chosen. The spare size must be filled in before the call,
    // which makes the label from it. If the user then picks another size, the spare button stays
    // until the next refill.
    if (window_size_choice < 0) {
        spare_window_size = {window_width, window_height};
        window_size_choice = static_cast<int>(count);
        AppendSizeButton(size_table, spare_window_size, window_size_choice);
    }
}

void OpenAdvancedDisplayWindow(tui_widget_t *, void *user_data) {
    auto *size_table = static_cast<tui_table_t *>(user_data);

    tui_window_t *window = TUI_CreateWindow("Advanced display options");
    TUI_SetWindowHelpPage(window, kDisplayHelpPage);
    TUI_SetColumnWidths(window, 40);

    tui_checkbox_t *aspect =
        TUI_CreateCheckBox("Force correct aspect ratio", &aspect_ratio_correct);
    TUI_AppendWidgets(
        window, aspect,
        TUI_If(GameHasGraphicalStartup(),
               TUI_CreateCheckBox("Graphical startup", &graphical_startup)),
        TUI_If(GameHasEndoom(), TUI_CreateCheckBox("Show ENDOOM screen on exit", &show_endoom)),
        TUI_CreateCheckBox("Save screenshots in PNG format", &png_screenshots),
        TUI_CreateCheckBox("Smooth pixel scaling", &smooth_pixel_scaling), nullptr);

    // The table belongs to the display window, so that window must still exist whenever this box
    // changes. The refill relies on aspect_ratio_correct already holding the new value when the
    // signal arrives.
    TUI_Connect(aspect, "changed", RefillSizeList, size_table);
}

void OpenDisplayWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Display Configuration");
    TUI_SetWindowHelpPage(window, kDisplayHelpPage);

    tui_table_t *size_table = TUI_CreateTable(3);
    // The size table is shown only while fullscreen equals 0, but it is filled below in either
    // case, so it is ready as soon as the box is cleared.
    TUI_AppendWidgets(window, TUI_CreateCheckBox("Full screen", &fullscreen),
                      TUI_CreateConditional(&fullscreen, 0, size_table), nullptr);

    TUI_SetColumnWidths(window, 42);
    TUI_SetWindowPosition(window, TUI_HORIZ_CENTER, TUI_VERT_TOP, 40, 6);

    FillWindowSizeList(size_table);

    tui_window_action_t *advanced = TUI_CreateWindowAction('a', "Advanced");
    // Hands over the table that the advanced window refills; it has no other way to reach it.
    TUI_Connect(advanced, "pressed", OpenAdvancedDisplayWindow, size_table);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, advanced);
}

bool ApplyVideoDriverSetting() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) {
        return false;
    }
    // Checks that there is a value at all before looking inside it.
    if (video_driver && !video_driver->empty()) {
        // SDL reads this variable when its video subsystem starts, so setting it afterwards would
        // not change the driver in use. The final 1 permits overwriting, though the test above has
        // already returned if a value was present.
        SDL_setenv("SDL_VIDEODRIVER", video_driver->c_str(), 1);
        return true;
    }
    return false;
}
