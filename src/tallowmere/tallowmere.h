// Tallowmere, the text-mode UI toolkit: every public header in one include.
#pragma once

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_screen.h"
#include "tallowmere/tui_widget.h"
