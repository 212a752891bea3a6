// What the setup's binding widgets (keys, mouse buttons) share: drawing the
// bound control's name in a fixed-width field, the start of a capture and
// the keys they take.
#pragma once

#include "tallowmere/tallowmere.h"

// Draws text in white on the widget's background (focus and hover colours),
// then blanks up to width characters; a longer text is drawn whole.
void DrawBindingText(tui_widget_t *widget, const char *text, int width);

// 1 when the capture that starts now is to clear duplicates: Shift held as it
// begins lets two controls share one binding.
int CaptureChecksConflicts();

// Key press of a binding widget: Enter starts a capture (handled); Backspace
// and Delete set the binding to `none` without "set" and, like every other
// key, go on unhandled.
int BindingKeyPress(tui_widget_t *widget, int key, void (*start_capture)(tui_widget_t *),
                    int *binding, int none);
