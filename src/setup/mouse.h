// The mouse windows' settings (the button bindings are the mouseb_ control
// variables of config/m_controls.h).
#pragma once

extern int use_mouse;
extern int novert;
extern int grabmouse;
extern int mouse_sensitivity;
extern int mouse_threshold;
extern float mouse_acceleration;

// Binds the mouse settings (every game).
void BindMouseSettings();
