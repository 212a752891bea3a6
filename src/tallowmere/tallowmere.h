// Tallowmere, the text-mode UI toolkit: every public header in one include.
#pragma once

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_dropdown.h"
#include "tallowmere/tui_fileselect.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_inputbox.h"
#include "tallowmere/tui_observer.h"
#include "tallowmere/tui_post.h"
#include "tallowmere/tui_screen.h"
#include "tallowmere/tui_scrollpane.h"
#include "tallowmere/tui_speech.h"
#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widget.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"
