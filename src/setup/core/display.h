// The display windows' settings (screen mode, window size and the video
// options that are only carried through the configuration file), the
// "Display Configuration" and "Advanced display options" windows, and the
// start-up step that hands the configured video driver to SDL.
#pragma once

#include "config/m_config.h"
#include "tallowmere/tallowmere.h"

extern int video_display;
extern int aspect_ratio_correct;
extern int integer_scaling;
extern int smooth_pixel_scaling;
extern int fullscreen;
extern int fullscreen_width, fullscreen_height;
extern int window_width, window_height;
extern int startup_delay;
extern config_string_t video_driver;
extern config_string_t window_position;
extern int usegamma;
extern int png_screenshots;
extern int vga_porch_flash;
extern int force_software_renderer;
extern int max_scaling_buffer_pixels;
extern int show_endoom;       // Doom, Heretic, Strife
extern int show_diskicon;     // Doom, Strife
extern int graphical_startup; // Heretic, Hexen, Strife

// Binds the display settings the current game uses.
void BindDisplaySettings();

// A window size offered in the size list.
struct window_size_t {
    int w;
    int h;
};

// Offered while aspect_ratio_correct is 1, and otherwise.
extern const window_size_t window_sizes_corrected[9];
extern const window_size_t window_sizes_uncorrected[5];

// "Display Configuration": "Full screen" and, while it is off, the window
// sizes; its "Advanced" action (key a) opens the advanced options. A "pressed"
// handler of the main menu.
void OpenDisplayWindow(tui_widget_t *widget, void *user_data);

// Refills the size table with the list the aspect-ratio setting offers, plus
// the current size when that list lacks it.
void FillWindowSizeList(tui_table_t *size_table);

// "Advanced display options"; user_data is the display window's size table,
// refilled at once when "Force correct aspect ratio" changes.
void OpenAdvancedDisplayWindow(tui_widget_t *widget, void *user_data);

// Sets SDL_VIDEODRIVER to video_driver when that is not empty and the
// environment does not set the variable already (the user's environment
// wins). Runs before the toolkit starts. Returns whether it set it.
bool ApplyVideoDriverSetting();
