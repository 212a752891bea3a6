// Shared drawing and capture start of the binding widgets.
#include "setup/controls/binding_widget.h"

// Pads a field by counting UTF-8 characters rather than bytes, so accented names keep its width;
// beside it, a capture's start reads Shift once and speaks the way out.
void DrawBindingText(tui_widget_t *widget, const char *text, int width) {
    TUI_SetWidgetBG(widget);
    TUI_FGColor(TUI_COLOR_WHITE);
    TUI_DrawString(text);
    for (int drawn = static_cast<int>(TUI_UTF8_Strlen(text)); drawn < width; ++drawn) {
        TUI_DrawString(" ");
    }
}

int CaptureChecksConflicts() {
    return TUI_GetModifierState(TUI_MOD_SHIFT) ? 0 : 1;
}

void SpeakCaptureHint(bool keys_bind) {
    TUI_Speak(keys_bind ? "Escape cancels. F11 and F12 stay speech keys." : "Escape cancels.");
}
