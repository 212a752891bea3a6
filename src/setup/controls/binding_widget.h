// What the setup's binding widgets (keys, mouse buttons, gamepad axes and
// buttons) share: drawing the bound control's name in a fixed-width field,
// the start of a capture and the keys they take.
#pragma once

#include "tallowmere/tallowmere.h"

// Draws text in white on the widget's background (focus and hover colours),
// then blanks up to width characters; a longer text is drawn whole.
void DrawBindingText(tui_widget_t *widget, const char *text, int width);

// 1 when the capture that starts now is to clear duplicates: Shift held as it
// begins lets two controls share one binding.
int CaptureChecksConflicts();

// Said as a capture prompt opens, after its text: how to leave it. A key
// prompt (keys_bind) also says that F11 and F12 stay speech keys, as every
// other key becomes the binding there; the mouse and controller prompts take
// no key, so the speech keys keep their meaning without a word.
void SpeakCaptureHint(bool keys_bind);

// Key press of a binding widget kind W whose binding is W::*kBinding: Enter
// starts a capture (handled); Backspace and Delete set the binding to kNone
// without "set" and, like every other key, go on unhandled.
template <typename W, int *W::*kBinding, int kNone, void (*StartCapture)(tui_widget_t *)>
int BindingKeyPress(tui_widget_t *widget, int key) {
    if (key == TUI_KEY_ENTER) {
        StartCapture(widget);
        return 1;
    }
    if (key == TUI_KEY_BACKSPACE || key == TUI_KEY_DEL) {
        *(static_cast<W *>(widget)->*kBinding) = kNone;
    }
    return 0;
}
