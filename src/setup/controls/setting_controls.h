// Spin controls over settings. A file may hold any number for a setting, so
// a value beyond a control's range is brought into it when the window opens
// (and said on standard error, naming the setting): a control never shows a
// value it cannot step from, nor draws past its window's frame.
#pragma once

#include "tallowmere/tallowmere.h"

tui_spincontrol_t *CreateSettingSpinControl(int *variable, int min, int max);
tui_spincontrol_t *CreateSettingSpinControl(float *variable, float min, float max);
