// Spin controls over settings, their values kept within the control's range.
#include "setup/controls/setting_controls.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "config/m_config.h"

namespace {

// Brings a setting into its control's range before the toolkit's spin control is created on it,
// and reports each change through this function. Both versions write the corrected value into the
// setting itself, so it stays changed even if the user never touches the control.
void ReportClamped(const void *variable, const std::string &was, const std::string &min,
                   const std::string &max, const std::string &now) {
    const char *name = M_NameOfBoundVariable(variable);
    std::fprintf(stderr, "%s %s is out of its control's range (%s to %s); set to %s\n",
                 name != nullptr ? name : "A setting", was.c_str(), min.c_str(), max.c_str(),
                 now.c_str());
}

// The %g format drops trailing zeros, so 5.0f is reported as "5".
std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

} // namespace

tui_spincontrol_t *CreateSettingSpinControl(int *variable, int min, int max) {
    // Kept for the report, as the clamp overwrites the variable: with a range of 1 to 256, 300
    // becomes 256 and -4 becomes 1.
    const int was = *variable;
    if (was < min || was > max) {
        *variable = was < min ? min : max;
        ReportClamped(variable, std::to_string(was), std::to_string(min), std::to_string(max),
                      std::to_string(*variable));
    }
    return TUI_CreateSpinControl(variable, min, max);
}

tui_spincontrol_t *CreateSettingSpinControl(float *variable, float min, float max) {
    const float was = *variable;
    // Not a number is in no range: it becomes the lowest value.
    if (!(was >= min && was <= max)) {
        *variable = was > max ? max : min;
        ReportClamped(variable, FloatText(was), FloatText(min), FloatText(max),
                      FloatText(*variable));
    }
    return TUI_CreateFloatSpinControl(variable, min, max);
}
