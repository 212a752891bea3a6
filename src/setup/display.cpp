// The display windows' settings. The windows themselves join this module.
#include "setup/display.h"

#include "gamedata/game_mode.h"
#include "setup/mode.h"

// Holds the display settings as globals whose initial values serve as defaults, and registers
// their addresses with the configuration code under the names used there. BindDisplaySettings
// first binds the settings common to the games, then picks the remaining three by current_mission,
// which must therefore be set beforehand. A setting that is not bound for a game keeps its initial
// value here.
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

    // Hexen is the one left out here, so its show_endoom stays unbound at 1.
    if (current_mission == MISSION_DOOM || current_mission == MISSION_HERETIC ||
        current_mission == MISSION_STRIFE) {
        M_BindInt("show_endoom", &show_endoom);
    }
    if (current_mission == MISSION_DOOM || current_mission == MISSION_STRIFE) {
        M_BindInt("show_diskicon", &show_diskicon);
    }
    // Strife passes all three tests and binds all three extras; Doom gets the first two, Heretic
    // the first and this one, Hexen just this one.
    if (current_mission == MISSION_HERETIC || current_mission == MISSION_HEXEN ||
        current_mission == MISSION_STRIFE) {
        M_BindInt("graphical_startup", &graphical_startup);
    }
}
