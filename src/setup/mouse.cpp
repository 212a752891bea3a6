// The mouse windows' settings. The windows and the mouse-button widget join
// this module.
#include "setup/mouse.h"

#include "config/m_config.h"

// Holds the mouse settings and lets the user edit them and the button bindings in two windows. A
// binding widget points straight at a control variable and reads it at each draw, so a change made
// elsewhere shows without any notice to the widget. Activating it opens a prompt, whose listener
// stores the pressed button and emits "set"; ClearDuplicateMouseButtons answers that signal by
// taking the button away from the other bindings. BindMouseSettings connects the plain settings to
// the configuration store.
int use_mouse = 1;
int novert = 0;
int grabmouse = 1;
int mouse_sensitivity = 5;
int mouse_threshold = 10;
float mouse_acceleration = 2.0f;

void BindMouseSettings() {
    M_BindInt("use_mouse", &use_mouse);
    M_BindInt("novert", &novert);
    M_BindInt("grabmouse", &grabmouse);
    M_BindInt("mouse_sensitivity", &mouse_sensitivity);
    M_BindInt("mouse_threshold", &mouse_threshold);
    M_BindFloat("mouse_acceleration", &mouse_acceleration);
}
