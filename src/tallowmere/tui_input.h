// Tallowmere input: the program-wide key code space, translation of SDL
// events into key codes in three input modes, modifier state, the raw event
// hook, the mouse cell and the wait for the next event, and key names.
//
// Key codes: printable ASCII 32-126 as itself (letter keys give lower case),
// the named codes below, mouse presses 256-271, and characters typed in text
// mode with code point 128 or more as code point + 384.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

union SDL_Event;

enum : int {
    TUI_KEY_TAB = 9,
    TUI_KEY_ENTER = 13,
    TUI_KEY_ESCAPE = 27,
    TUI_KEY_SPACE = 32,
    TUI_KEY_BACKSPACE = 127,
    TUI_KEY_CTRL = 157,
    TUI_KEY_LEFT = 172,
    TUI_KEY_UP = 173,
    TUI_KEY_RIGHT = 174,
    TUI_KEY_DOWN = 175,
    TUI_KEY_SHIFT = 182,
    TUI_KEY_ALT = 184,
    TUI_KEY_CAPSLOCK = 186,
    TUI_KEY_F1 = 187,
    TUI_KEY_F2 = 188,
    TUI_KEY_F3 = 189,
    TUI_KEY_F4 = 190,
    TUI_KEY_F5 = 191,
    TUI_KEY_F6 = 192,
    TUI_KEY_F7 = 193,
    TUI_KEY_F8 = 194,
    TUI_KEY_F9 = 195,
    TUI_KEY_F10 = 196,
    TUI_KEY_NUMLOCK = 197,
    TUI_KEY_SCRLCK = 198,
    TUI_KEY_HOME = 199,
    TUI_KEY_PGUP = 201,
    TUI_KEY_KEYPAD5 = 204,
    TUI_KEY_END = 207,
    TUI_KEY_PGDN = 209,
    TUI_KEY_INS = 210,
    TUI_KEY_DEL = 211,
    TUI_KEY_F11 = 215,
    TUI_KEY_F12 = 216,
    TUI_KEY_PRTSCR = 217,
    TUI_KEY_PAUSE = 255,

    // Mouse presses: 16 codes from TUI_MOUSE_BASE; button n (4-15) is 257 + n.
    TUI_MOUSE_BASE = 256,
    TUI_MOUSE_LEFT = 256,
    TUI_MOUSE_RIGHT = 257,
    TUI_MOUSE_MIDDLE = 258,
    TUI_MOUSE_SCROLLUP = 259,
    TUI_MOUSE_SCROLLDOWN = 260,
    TUI_MOUSE_COUNT = 16,

    // Where code point 128 lands among typed characters (code point + 384).
    TUI_UNICODE_BASE = 512,
};

// True for the 16 mouse press codes.
constexpr bool TUI_IsMouseCode(int key) {
    return key >= TUI_MOUSE_BASE && key < TUI_MOUSE_BASE + TUI_MOUSE_COUNT;
}

// Input modes.
enum : int {
    TUI_INPUT_NORMAL = 0, // translated code; for 32-126 the layout's key symbol
    TUI_INPUT_RAW = 1,    // translated code only (physical key), no key repeats
    TUI_INPUT_TEXT = 2,   // Escape, Backspace, Enter; characters as text events
};

// Modifier kinds for TUI_GetModifierState.
enum : int {
    TUI_MOD_SHIFT = 0,
    TUI_MOD_CTRL = 1,
    TUI_MOD_ALT = 2,
};

// Raw event hook: a non-zero result consumes the event.
typedef int (*tui_event_callback_t)(SDL_Event *event, void *user_data);

// The main loop (tui_window.h) drains this until it gives 0 or -1. Tests step
// that loop without blocking through `int TUI_RunMainLoopStep()` of the window
// module: process pending input, redraw the desktop, run a due periodic
// callback, never wait; returns 0 once no window is open, else 1.
//
// Reads pending SDL events until one yields a result: a key code, 0 when the
// screen is only to be redrawn, or -1 when no event is left. Never blocks.
// A text event of several characters gives one character per call, in order,
// before any newer event is read.
int TUI_GetChar();

// Blocks until an SDL event is pending or timeout_ms passes (0: no timeout).
// With a blinking cell on screen it also returns just after the next blink
// phase change. The event is kept for the next TUI_GetChar, ahead of newer
// ones. Returns at once while characters of a text event, or the event of
// the last wait, are still to be read.
void TUI_WaitForEvent(int timeout_ms);

// Ends a TUI_WaitForEvent of the main loop from another thread (it queues an
// event that TUI_GetChar skips), so the loop looks at what that thread left.
void TUI_WakeMainLoop();

// Forgets the event kept by the last wait (the toolkit is shutting down, or
// a caller flushes SDL's queue).
void TUI_DiscardWaitedEvent();

// SDL events read so far, consumed by an event callback or ignored ones
// included: the main loop tells a turn without input by it.
unsigned long TUI_EventCount();

void TUI_SetInputMode(int mode);
int TUI_GetInputMode();

// Whether characters typed in normal mode are wanted as typed, with Shift
// and the keyboard layout (a window that filters as the player types): SDL's
// text events are then on in normal mode too. The window module sets it for
// the top window (TUI_SetWindowTypesText).
void TUI_SetTypedTextWanted(bool wanted);
// What the key press TUI_GetChar last returned typed: in normal mode, while
// typed text is wanted, the character its text event carried ("!" for
// Shift+1, a code point + 384 above 127); without one, the key itself (a
// letter in capitals with Shift held). Normal mode itself keeps delivering
// the unshifted key symbol.
int TUI_TypedKey();

// 1 when either key of the kind (TUI_MOD_*) is held, else 0.
int TUI_GetModifierState(int which);

// The files dropped onto the window since the last call, in order (their
// paths as UTF-8). The main loop hands them to the top window.
std::vector<std::string> TUI_TakeDroppedFiles();

// Installs the event hook (null removes it); one at a time.
void TUI_SetEventCallback(tui_event_callback_t callback, void *user_data);

// The screen cell under the mouse pointer, clamped to the screen.
void TUI_GetMousePosition(int *column, int *row);

// Upper-case display name of a key: at most size - 1 bytes plus the zero.
void TUI_GetKeyDescription(int key, char *buffer, size_t size);

// Key code of an SDL scancode, layout ignored (0 for keys without one).
int TUI_ScancodeToKey(int scancode);
