// Test harness for Tallowmere UI tests: runs the toolkit headless, reads the
// 80x25 cell buffer back as text and colours, injects real SDL events, steps
// the main loop without blocking, and saves the picture as a PNG.
//
// Typical use:
//
//   class MyWindowTest : public TuiHarnessTest {};   // TUI_Init in SetUp
//
//   TEST_F(MyWindowTest, EnterPressesButton) {
//       OpenMyWindow();
//       TH_Step();                                  // draw it once
//       EXPECT_TRUE(TH_TextAt(30, 10, "Start"));
//       TH_KeyPress(SDL_SCANCODE_RETURN);
//       TH_Step();                                  // dispatch, redraw
//       EXPECT_TRUE(TH_RowEquals(24, ""));
//       EXPECT_TRUE(TH_ColorsAt(30, 10, 5, TUI_COLOR_BLACK, TUI_COLOR_GREY));
//   }
//
// Start-up: TH_Start() (or the fixture) makes SDL use the offscreen video
// driver and the software renderer without framebuffer acceleration, unless
// the environment already says otherwise. On these drivers the display DPI is
// unknown and the mode is 1024x768, so the automatic font choice gives
// "normal"; pass a font name (TALLOWMERE_FONT) when a test needs another one.
//
// Events: TH_KeyDown and friends push real SDL events with SDL_PushEvent.
// Pushed key events do not change SDL's keyboard state: set modifiers with
// TH_SetModState (SDL_SetModState). Mouse moves warp the real pointer
// (SDL_WarpMouseInWindow), so SDL_GetMouseState and the toolkit's mouse cell
// follow, and a motion event is queued.
//
// Processing: TH_Step() runs one pass of the toolkit's main loop through the
// window module's `int TUI_RunMainLoopStep()`: it handles every pending
// event as TUI_RunMainLoop does, redraws the desktop and runs a due periodic
// callback, never waiting. It returns 0 once no window is left.
// TH_StepUntilIdle repeats it until no event is queued. Input-layer
// tests that have no windows read key codes with TH_ReadKeys() instead.
//
// Reading: rows come back as UTF-8, each glyph mapped to its code page 437
// character (glyph 0 reads as a space). The TH_* checks return
// testing::AssertionResult, so use them in EXPECT_TRUE / ASSERT_TRUE; a
// failure prints the expected text, the actual text and the whole screen with
// row numbers.
//
// Pictures: TH_SavePNG writes the presented picture (the paletted surface the
// cells were last rendered into, through the current palette). TH_Screenshot
// puts it under the build tree's tests/tallowmere/screenshots/ (or the folder
// in TH_SCREENSHOT_DIR) and returns the path.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_screen.h"
#include "tallowmere/tui_window.h"

// One cell as the screen buffer holds it.
struct th_cell_t {
    int glyph;            // 0-255, code page 437 order
    unsigned int unicode; // the character the glyph shows (' ' for glyph 0)
    int fg;               // 0-15
    int bg;               // 0-7
    bool blink;
    std::string text() const; // the character as UTF-8
};

// Start-up and shut-down. font: a TALLOWMERE_FONT value, or null to leave the
// choice to the display. TH_Stop closes any windows still open (through
// TH_CloseAllWindows), clears the desktop's title and the periodic
// callback, restores input mode 0, removes the event hook, shuts the toolkit
// down and drops queued events.
bool TH_Start(const char *font = nullptr);
// The shut-down without closing windows.
void TH_StopToolkit();

// Closes every open window, top first.
inline void TH_CloseAllWindows() {
    TUI_CloseAllWindows();
}

inline void TH_Stop() {
    TH_CloseAllWindows();
    TH_StopToolkit();
}

// One main loop pass without waiting; 0 once no window is open.
inline int TH_Step() {
    return TUI_RunMainLoopStep();
}

// Passes until the event queue is empty, at most max_steps. As in the main
// loop, a pointer move into another cell ends a pass early (to redraw the
// hover state), so a click on a new cell takes two passes. Returns the last
// TH_Step result.
inline int TH_StepUntilIdle(int max_steps = 64) {
    int result = 1;
    for (int i = 0; i < max_steps && result != 0; ++i) {
        result = TH_Step();
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
            break;
        }
    }
    return result;
}

// Fills the buffer with glyph 0 on black.
void TH_ClearScreen();

// Reading the cell buffer.
th_cell_t TH_Cell(int x, int y);
std::string TH_Row(int y);                       // 80 characters
std::vector<std::string> TH_Screen();            // 25 rows
std::string TH_ScreenDump();                     // rows numbered, for messages
std::string TH_Rect(int x, int y, int w, int h); // rows joined with '\n'

// Checks. Row and rectangle comparisons ignore trailing spaces on both sides.
testing::AssertionResult TH_RowEquals(int y, const std::string &expected);
testing::AssertionResult TH_RectEquals(int x, int y, int w, int h,
                                       const std::vector<std::string> &expected);
// The characters of text (UTF-8) appear from (x, y) on.
testing::AssertionResult TH_TextAt(int x, int y, const std::string &text);
// Every cell of the w x 1 span (or w x h rectangle) has these colours; a
// colour of -1 is not checked.
testing::AssertionResult TH_ColorsAt(int x, int y, int w, int fg, int bg);
testing::AssertionResult TH_RectColors(int x, int y, int w, int h, int fg, int bg);

// Events.
void TH_SetModState(SDL_Keymod mods);
// Key down with the scancode and a symbol: by default the symbol SDL's
// current keymap gives the scancode; pass sym to play another layout.
void TH_KeyDown(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN);
// The key down SDL sends again while a key is held (its repeat flag set).
void TH_KeyRepeat(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN);
void TH_KeyUp(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN);
void TH_KeyPress(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN); // down, then up
// One text input event carrying the whole text (SDL's limit: 31 bytes).
void TH_TextInput(const char *utf8);
// One text input event per character, as typing does.
void TH_TypeText(const char *utf8);
// Moves the pointer to the middle of a screen cell, or to a window pixel.
void TH_MouseMoveToCell(int column, int row);
void TH_MouseMoveToPixel(int x, int y);
// Button press (and release) on a cell: moves there first. SDL_BUTTON_*.
void TH_MouseButtonDown(int button, int column, int row);
void TH_MouseButtonUp(int button, int column, int row);
void TH_Click(int button, int column, int row);
void TH_MouseWheel(int y);
void TH_Quit();
// Pushes any prepared event, filling in the window and time stamp.
void TH_PushEvent(SDL_Event event);

// Every key code TUI_GetChar delivers until the queue is empty (results 0,
// redraw requests, are kept; the final -1 is not).
std::vector<int> TH_ReadKeys();
// Drops every queued event.
void TH_FlushEvents();

// Pictures.
// Colour of a pixel of the presented picture (surface coordinates).
SDL_Color TH_PixelAt(int px, int py);
bool TH_SavePNG(const std::string &path);
std::string TH_Screenshot(const std::string &name);

// Fixture: TH_Start in SetUp (font from Font()), TH_Stop in TearDown.
class TuiHarnessTest : public testing::Test {
  protected:
    virtual const char *Font() const { return nullptr; }
    void SetUp() override { ASSERT_TRUE(TH_Start(Font())) << SDL_GetError(); }
    void TearDown() override { TH_Stop(); }
};
