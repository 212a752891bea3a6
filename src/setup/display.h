// The display windows' settings: screen mode, window size and the video
// options that are only carried through the configuration file.
#pragma once

#include "config/m_config.h"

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
