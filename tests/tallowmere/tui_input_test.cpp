// SDL events to key codes in the three modes, mouse codes and cells, the
// event hook, modifiers, waiting and key names.
#include "harness/tui_harness.h"

#include "tallowmere/tui_input.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using Keys = std::vector<int>;

// Feeds made-up SDL events to the input layer and checks what comes out: key codes, mouse codes
// and cells, or nothing. The usual round is to set the input mode, push events and drain the
// queue; an empty list means that no code came out, a 0 that a read gave no usable key. The mode,
// the wish for typed text and the event hook last from one read to the next, so tests that need
// several settings change them on the way. Later tests time the wait for events, and the last one
// runs the main loop pass.
class InputTest : public TuiHarnessTest {
  protected:
    // The pixel tests rely on this font: its cells are 8 by 16 pixels, so 80 by 25 cells make a
    // 640 by 400 picture.
    const char *Font() const override { return "normal"; }
};

// Needs no window or queue, as the translation takes just a number. It cannot know about Num Lock
// either, so keypad digits come out as their navigation keys.
TEST(KeyTranslationTest, ScancodeTable) {
    // The bare numbers sit at the edges of SDL's named ranges: 3 is just before A, 104 just after
    // the keypad's equals key, 223 just before left Control and 232 just after right GUI. They
    // must give 0, as must -1 and 100000, which lie far outside.
    const std::pair<int, int> cases[] = {
        {0, 0},
        {3, 0},
        {SDL_SCANCODE_A, 'a'},
        {SDL_SCANCODE_Z, 'z'},
        {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_9, '9'},
        {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_RETURN, TUI_KEY_ENTER},
        {SDL_SCANCODE_ESCAPE, TUI_KEY_ESCAPE},
        {SDL_SCANCODE_BACKSPACE, TUI_KEY_BACKSPACE},
        {SDL_SCANCODE_TAB, TUI_KEY_TAB},
        {SDL_SCANCODE_SPACE, ' '},
        {SDL_SCANCODE_BACKSLASH, '\\'},
        {SDL_SCANCODE_NONUSHASH, 0},
        {SDL_SCANCODE_GRAVE, '`'},
        {SDL_SCANCODE_SLASH, '/'},
        {SDL_SCANCODE_CAPSLOCK, TUI_KEY_CAPSLOCK},
        {SDL_SCANCODE_F1, TUI_KEY_F1},
        {SDL_SCANCODE_F10, TUI_KEY_F10},
        {SDL_SCANCODE_F11, TUI_KEY_F11},
        {SDL_SCANCODE_F12, TUI_KEY_F12},
        {SDL_SCANCODE_PRINTSCREEN, TUI_KEY_PRTSCR},
        {SDL_SCANCODE_SCROLLLOCK, TUI_KEY_SCRLCK},
        {SDL_SCANCODE_PAUSE, TUI_KEY_PAUSE},
        {SDL_SCANCODE_INSERT, TUI_KEY_INS},
        {SDL_SCANCODE_PAGEDOWN, TUI_KEY_PGDN},
        {SDL_SCANCODE_RIGHT, TUI_KEY_RIGHT},
        {SDL_SCANCODE_UP, TUI_KEY_UP},
        {SDL_SCANCODE_NUMLOCKCLEAR, TUI_KEY_NUMLOCK},
        {SDL_SCANCODE_KP_MULTIPLY, '*'},
        {SDL_SCANCODE_KP_ENTER, TUI_KEY_ENTER},
        {SDL_SCANCODE_KP_1, TUI_KEY_END},
        {SDL_SCANCODE_KP_5, TUI_KEY_KEYPAD5},
        {SDL_SCANCODE_KP_9, TUI_KEY_PGUP},
        {SDL_SCANCODE_KP_0, TUI_KEY_INS},
        {SDL_SCANCODE_KP_PERIOD, 0},
        {SDL_SCANCODE_POWER, 0},
        {SDL_SCANCODE_KP_EQUALS, '='},
        {104, 0},
        {223, 0},
        {SDL_SCANCODE_LCTRL, TUI_KEY_CTRL},
        {SDL_SCANCODE_RCTRL, TUI_KEY_CTRL},
        {SDL_SCANCODE_RSHIFT, TUI_KEY_SHIFT},
        {SDL_SCANCODE_RALT, TUI_KEY_ALT},
        {SDL_SCANCODE_LGUI, 0},
        {SDL_SCANCODE_RGUI, 0},
        {232, 0},
        {-1, 0},
        {100000, 0},
    };
    for (const auto &[scancode, key] : cases) {
        EXPECT_EQ(TUI_ScancodeToKey(scancode), key) << "scancode " << scancode;
    }
}

struct keydown_case_t {
    int mode;
    SDL_Scancode scancode;
    SDL_Keycode sym; // SDLK_UNKNOWN: the default layout's symbol
    // Empty means that the press gives no code at all; a single 0 means that a code of 0 is read,
    // as for the left GUI key in normal mode.
    Keys expected;
};

TEST_F(InputTest, KeyPressesInTheThreeModes) {
    // Normal mode follows the layout's symbol and raw mode the physical key, so one press gives q
    // in the first and a in the second. Text mode gives nothing for a letter's press, because the
    // character comes in a text event of its own.
    const keydown_case_t cases[] = {
        // An AZERTY-like layout: the physical A key gives "q".
        {TUI_INPUT_NORMAL, SDL_SCANCODE_A, SDLK_q, {'q'}},
        {TUI_INPUT_RAW, SDL_SCANCODE_A, SDLK_q, {'a'}},
        {TUI_INPUT_NORMAL, SDL_SCANCODE_1, SDLK_AMPERSAND, {'&'}},
        // A layout symbol outside ASCII keeps the physical key's code.
        {TUI_INPUT_NORMAL, SDL_SCANCODE_2, 0xE9, {'2'}},
        {TUI_INPUT_NORMAL, SDL_SCANCODE_LEFT, SDLK_UNKNOWN, {TUI_KEY_LEFT}},
        {TUI_INPUT_NORMAL, SDL_SCANCODE_KP_8, SDLK_UNKNOWN, {TUI_KEY_UP}},
        {TUI_INPUT_NORMAL, SDL_SCANCODE_LSHIFT, SDLK_UNKNOWN, {TUI_KEY_SHIFT}},
        {TUI_INPUT_NORMAL, SDL_SCANCODE_LGUI, SDLK_UNKNOWN, {0}},
        {TUI_INPUT_RAW, SDL_SCANCODE_F5, SDLK_UNKNOWN, {TUI_KEY_F5}},
        // Text mode: the keys that move and erase in a box, and Control.
        {TUI_INPUT_TEXT, SDL_SCANCODE_LEFT, SDLK_UNKNOWN, {TUI_KEY_LEFT}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_RIGHT, SDLK_UNKNOWN, {TUI_KEY_RIGHT}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_HOME, SDLK_UNKNOWN, {TUI_KEY_HOME}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_END, SDLK_UNKNOWN, {TUI_KEY_END}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_DELETE, SDLK_UNKNOWN, {TUI_KEY_DEL}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_RCTRL, SDLK_UNKNOWN, {TUI_KEY_CTRL}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_KP_4, SDLK_UNKNOWN, {TUI_KEY_LEFT}}, // Num Lock off
        {TUI_INPUT_TEXT, SDL_SCANCODE_UP, SDLK_UNKNOWN, {}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_TAB, SDLK_UNKNOWN, {}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_A, SDLK_UNKNOWN, {}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_BACKSPACE, SDLK_UNKNOWN, {TUI_KEY_BACKSPACE}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_RETURN, SDLK_UNKNOWN, {TUI_KEY_ENTER}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_ESCAPE, SDLK_UNKNOWN, {TUI_KEY_ESCAPE}},
        {TUI_INPUT_TEXT, SDL_SCANCODE_KP_ENTER, SDLK_UNKNOWN, {}},
    };
    for (const keydown_case_t &c : cases) {
        TUI_SetInputMode(c.mode);
        TH_KeyPress(c.scancode, c.sym);
        EXPECT_EQ(TH_ReadKeys(), c.expected)
            << "mode " << c.mode << ", scancode " << c.scancode << ", symbol " << c.sym;
    }
}

TEST_F(InputTest, KeypadWithNumLockTypesDigitsInTextMode) {
    TUI_SetInputMode(TUI_INPUT_TEXT);
    // With Num Lock off this key gives Left in text mode, as a row above shows. With it on the
    // press must stay silent, since the text event brings the digit.
    TH_SetModState(KMOD_NUM);
    TH_KeyDown(SDL_SCANCODE_KP_4);
    TH_TextInput("4");
    TH_KeyUp(SDL_SCANCODE_KP_4);
    TH_SetModState(KMOD_NONE);
    EXPECT_EQ(TH_ReadKeys(), Keys{'4'}) << "the digit alone, not Left as well";
}

// A key's text event follows its press. A window that takes typed
// characters outside a text box learns what the press typed (Shift+1 is
// "!"); normal mode still delivers the key symbol, and elsewhere SDL's text
// input stays off.
TEST_F(InputTest, WhatAKeyTypedComesWithItsPressWhereWanted) {
    auto shifted_one = [] {
        TH_SetModState(KMOD_LSHIFT);
        TH_KeyDown(SDL_SCANCODE_1);
        TH_TextInput("!");
        TH_KeyUp(SDL_SCANCODE_1);
        TH_SetModState(KMOD_NONE);
    };
    TUI_SetInputMode(TUI_INPUT_NORMAL);
    EXPECT_FALSE(SDL_IsTextInputActive());
    TUI_SetTypedTextWanted(true);
    EXPECT_TRUE(SDL_IsTextInputActive());
    shifted_one();
    // One key comes out, not two: the text is taken together with its press and kept for
    // TUI_TypedKey, which answers for the key last read.
    EXPECT_EQ(TH_ReadKeys(), Keys{'1'}) << "the text went with its key";
    EXPECT_EQ(TUI_TypedKey(), '!');

    TH_KeyDown(SDL_SCANCODE_E);
    TH_TextInput("\xC3\xA9"); // a dead key before it
    EXPECT_EQ(TH_ReadKeys(), Keys{'e'});
    // Characters beyond ASCII are their code point plus 384, so U+00E9 is 233 + 384 = 617. The
    // lowest of them, U+0080, becomes 512, clear of the mouse codes that start at 256.
    EXPECT_EQ(TUI_TypedKey(), 0xE9 + 384);
    TH_SetModState(KMOD_LSHIFT);
    TH_KeyDown(SDL_SCANCODE_M); // no text event: Shift still makes a capital
    EXPECT_EQ(TH_ReadKeys(), Keys{'m'});
    // Shift is still held during this read, unlike in the helper above. Without a text event the
    // capital has to come from the key and the modifier.
    EXPECT_EQ(TUI_TypedKey(), 'M');
    TH_SetModState(KMOD_NONE);
    TH_KeyDown(SDL_SCANCODE_F2);
    EXPECT_EQ(TH_ReadKeys(), Keys{TUI_KEY_F2});
    EXPECT_EQ(TUI_TypedKey(), TUI_KEY_F2);

    // The wish for typed text is still set here, so raw mode must win over it.
    TUI_SetInputMode(TUI_INPUT_RAW);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "a binding prompt reads physical keys";
    TUI_SetInputMode(TUI_INPUT_NORMAL);
    TUI_SetTypedTextWanted(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(InputTest, RawModeSkipsKeyRepeats) {
    // A held key: its first press, then SDL's repeats.
    auto held = [] {
        TH_KeyDown(SDL_SCANCODE_RETURN);
        TH_KeyRepeat(SDL_SCANCODE_RETURN);
        TH_KeyRepeat(SDL_SCANCODE_RETURN);
        TH_KeyUp(SDL_SCANCODE_RETURN);
    };
    TUI_SetInputMode(TUI_INPUT_RAW);
    held();
    // Of the press and its two repeats raw mode keeps the press alone, so a held key counts once;
    // normal mode below delivers all three.
    EXPECT_EQ(TH_ReadKeys(), Keys{TUI_KEY_ENTER});
    TUI_SetInputMode(TUI_INPUT_NORMAL);
    held();
    EXPECT_EQ(TH_ReadKeys(), (Keys{TUI_KEY_ENTER, TUI_KEY_ENTER, TUI_KEY_ENTER}));
}

struct text_case_t {
    int mode;
    const char *text;
    Keys expected;
};

TEST_F(InputTest, TextInputOnlyInTextMode) {
    // A sequence cut short gives a single 0 and ends its event: from "ab", two broken bytes and
    // "z" come a, b and 0, and z is lost. In normal and raw mode a text event that still arrives
    // is dropped without a code.
    const text_case_t cases[] = {
        {TUI_INPUT_TEXT, "a", {'a'}},
        {TUI_INPUT_TEXT, "\xC3\xA9", {0xE9 + 384}}, // é: 617
        {TUI_INPUT_TEXT, "\xE2\x82\xAC", {0x20AC + 384}},
        {TUI_INPUT_TEXT, "\xC3\xA9z", {0xE9 + 384, 'z'}}, // every character, in order
        {TUI_INPUT_TEXT, "\xE2\x82", {0}},
        {TUI_INPUT_TEXT, "ab\xE2\x82z", {'a', 'b', 0}}, // nothing past an invalid sequence
        {TUI_INPUT_NORMAL, "a", {}},
        {TUI_INPUT_RAW, "a", {}},
    };
    for (const text_case_t &c : cases) {
        TUI_SetInputMode(c.mode);
        // SDL's text input has to follow the mode by itself; the test makes no other call to
        // switch it.
        EXPECT_EQ(SDL_IsTextInputActive() == SDL_TRUE, c.mode == TUI_INPUT_TEXT);
        TH_TextInput(c.text);
        EXPECT_EQ(TH_ReadKeys(), c.expected)
            << "mode " << c.mode << ", text " << testing::PrintToString(c.text);
    }
}

TEST_F(InputTest, TypedTextArrivesOneCharacterAtATime) {
    TUI_SetInputMode(TUI_INPUT_TEXT);
    TH_TypeText("a\xC3\xA9 Z");
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(TH_ReadKeys(), (Keys{'a', 0xE9 + 384, ' ', 'Z', TUI_KEY_BACKSPACE}));
}

TEST_F(InputTest, RestOfATextEventComesBeforeNewerEvents) {
    TUI_SetInputMode(TUI_INPUT_TEXT);
    TH_TextInput("x\xE4\xB8\xAD\xF0\x9F\x98\x80"); // x, U+4E2D, U+1F600
    TH_KeyPress(SDL_SCANCODE_RETURN);
    // A text event can hold several characters but a read returns one, so the input layer keeps
    // the rest. Enter is queued already and must still come after them.
    EXPECT_EQ(TUI_GetChar(), 'x');
    TUI_WaitForEvent(0); // the rest is pending: must not block
    EXPECT_EQ(TH_ReadKeys(), (Keys{0x4E2D + 384, 0x1F600 + 384, TUI_KEY_ENTER}));

    // Leaving text-input mode drops what is left of the event.
    TH_TextInput("abc");
    EXPECT_EQ(TUI_GetChar(), 'a');
    TUI_SetInputMode(TUI_INPUT_NORMAL);
    // -1 means that nothing is waiting: b and c went with the change of mode.
    EXPECT_EQ(TUI_GetChar(), -1);
}

TEST_F(InputTest, TextBeyondTheLastCodePointEndsTheEvent) {
    TUI_SetInputMode(TUI_INPUT_TEXT);
    // U+10FFFF is the last character; F4 90 80 80 and F7 BF BF BF spell numbers past it.
    TH_TextInput("a\xF4\x8F\xBF\xBF"
                 "b\xF4\x90\x80\x80"
                 "c");
    TH_TextInput("\xF7\xBF\xBF\xBF");
    // The first bad sequence spells 0x110000, one past the limit, and the second 0x1FFFFF. Both
    // events give one 0 where they break off, so c never appears and the last 0 belongs to the
    // second event.
    EXPECT_EQ(TH_ReadKeys(), (Keys{'a', 0x10FFFF + 384, 'b', 0, 0}));
}

TEST_F(InputTest, CloseButtonGivesEscapeAndReleasesAreSkipped) {
    // Releases on both sides of the close request must give no code and must not end the read
    // early, or Escape would be missed.
    TH_KeyUp(SDL_SCANCODE_A);
    TH_Quit();
    TH_KeyUp(SDL_SCANCODE_B);
    EXPECT_EQ(TH_ReadKeys(), Keys{TUI_KEY_ESCAPE});
    EXPECT_EQ(TUI_GetChar(), -1);
}

TEST_F(InputTest, MouseButtonsAndWheel) {
    TH_MouseMoveToCell(0, 0);
    TH_ReadKeys(); // the move itself may be a redraw request
    // Buttons 4 and 15 give 257 plus their number, 261 and 272. Button 16 gives no code at all.
    const std::pair<int, Keys> buttons[] = {
        {SDL_BUTTON_LEFT, {TUI_MOUSE_LEFT}},
        {SDL_BUTTON_MIDDLE, {TUI_MOUSE_MIDDLE}},
        {SDL_BUTTON_RIGHT, {TUI_MOUSE_RIGHT}},
        {4, {261}},
        {15, {272}},
        {16, {}},
    };
    for (const auto &[button, expected] : buttons) {
        TH_Click(button, 0, 0);
        EXPECT_EQ(TH_ReadKeys(), expected) << "button " << button;
    }
    // Just the sign of the amount matters: 3 gives one code, not three, and 0 counts as down.
    const std::pair<int, Keys> wheels[] = {
        {1, {TUI_MOUSE_SCROLLUP}},
        {3, {TUI_MOUSE_SCROLLUP}},
        {0, {TUI_MOUSE_SCROLLDOWN}},
        {-1, {TUI_MOUSE_SCROLLDOWN}},
    };
    for (const auto &[amount, expected] : wheels) {
        TH_MouseWheel(amount);
        EXPECT_EQ(TH_ReadKeys(), expected) << "wheel " << amount;
    }
    EXPECT_TRUE(TUI_IsMouseCode(TUI_MOUSE_BASE));
    EXPECT_TRUE(TUI_IsMouseCode(271));
    EXPECT_FALSE(TUI_IsMouseCode(272));
}

TEST_F(InputTest, MotionRedrawsOnlyWhenTheCellChanges) {
    // 8 x 16 pixel cells.
    TH_MouseMoveToPixel(8 * 10 + 1, 16 * 5 + 1);
    EXPECT_EQ(TH_ReadKeys(), Keys{0});
    TH_MouseMoveToPixel(8 * 10 + 6, 16 * 5 + 14);
    EXPECT_EQ(TH_ReadKeys(), Keys{}) << "same cell";
    TH_MouseMoveToPixel(8 * 11, 16 * 5 + 14);
    EXPECT_EQ(TH_ReadKeys(), Keys{0}) << "next cell";
    int column = -1;
    int row = -1;
    TUI_GetMousePosition(&column, &row);
    EXPECT_EQ(column, 11);
    EXPECT_EQ(row, 5);
}

struct mouse_cell_case_t {
    int px, py;
    int column, row;
};

TEST_F(InputTest, MouseCellInCentredPicture) {
    // An 800x500 window around the 640x400 picture: 80 and 50 pixels of border.
    SDL_SetWindowSize(TUI_GetSDLWindow(), 800, 500);
    // The border is taken off before dividing: (88, 66) gives (88 - 80) / 8 = 1 and (66 - 50) / 16
    // = 1. Pixels in the border count as the nearest edge cell, so (799, 499) is still column 79,
    // row 24.
    const mouse_cell_case_t cases[] = {
        {80, 50, 0, 0}, {87, 65, 0, 0}, {88, 66, 1, 1},     {719, 449, 79, 24},
        {0, 0, 0, 0},   {79, 49, 0, 0}, {799, 499, 79, 24}, {400, 250, 40, 12},
    };
    for (const mouse_cell_case_t &c : cases) {
        TH_MouseMoveToPixel(c.px, c.py);
        // -1 is no cell, so a position that is never written shows up as a failure.
        int column = -1;
        int row = -1;
        TUI_GetMousePosition(&column, &row);
        EXPECT_EQ(column, c.column) << "pixel (" << c.px << ", " << c.py << ")";
        EXPECT_EQ(row, c.row) << "pixel (" << c.px << ", " << c.py << ")";
    }
}

struct hook_state_t {
    int seen = 0;
    bool consume = true;
};

// Returning 1 swallows the event, so that no key code comes of it; 0 lets it through. Events other
// than key presses pass uncounted.
int CountingHook(SDL_Event *event, void *user_data) {
    auto *state = static_cast<hook_state_t *>(user_data);
    if (event->type == SDL_KEYDOWN) {
        ++state->seen;
        return state->consume ? 1 : 0;
    }
    return 0;
}

TEST_F(InputTest, EventHookSeesEventsFirst) {
    hook_state_t state;
    TUI_SetEventCallback(CountingHook, &state);
    TH_KeyDown(SDL_SCANCODE_X);
    TH_KeyDown(SDL_SCANCODE_Y);
    EXPECT_EQ(TH_ReadKeys(), Keys{});
    EXPECT_EQ(state.seen, 2);

    state.consume = false;
    TH_KeyDown(SDL_SCANCODE_X);
    EXPECT_EQ(TH_ReadKeys(), Keys{'x'});
    EXPECT_EQ(state.seen, 3);

    // A null callback removes the hook, whatever the data pointer is. A hook left in place would
    // go on pointing to state, which ends with this test.
    TUI_SetEventCallback(nullptr, &state);
    TH_KeyDown(SDL_SCANCODE_Y);
    EXPECT_EQ(TH_ReadKeys(), Keys{'y'});
    EXPECT_EQ(state.seen, 3);
}

struct modifier_case_t {
    SDL_Keymod mods;
    int shift, ctrl, alt;
};

TEST_F(InputTest, ModifierState) {
    // The left or the right key sets a flag, two modifiers held together are reported separately,
    // and Caps Lock and GUI count as none of the three.
    const modifier_case_t cases[] = {
        {KMOD_NONE, 0, 0, 0},
        {KMOD_LSHIFT, 1, 0, 0},
        {KMOD_RSHIFT, 1, 0, 0},
        {KMOD_LCTRL, 0, 1, 0},
        {KMOD_RCTRL, 0, 1, 0},
        {KMOD_RALT, 0, 0, 1},
        {static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_LALT), 1, 0, 1},
        {KMOD_CAPS, 0, 0, 0},
        {KMOD_LGUI, 0, 0, 0},
    };
    for (const modifier_case_t &c : cases) {
        TH_SetModState(c.mods);
        EXPECT_EQ(TUI_GetModifierState(TUI_MOD_SHIFT), c.shift) << "mods " << c.mods;
        EXPECT_EQ(TUI_GetModifierState(TUI_MOD_CTRL), c.ctrl) << "mods " << c.mods;
        EXPECT_EQ(TUI_GetModifierState(TUI_MOD_ALT), c.alt) << "mods " << c.mods;
        // A number that names no modifier gives 0, whatever is held.
        EXPECT_EQ(TUI_GetModifierState(3), 0);
        EXPECT_EQ(TUI_GetModifierState(-1), 0);
    }
}

struct name_case_t {
    int key;
    // The size told to the function, which includes the ending zero: 3 leaves room for two
    // characters, "LE".
    size_t size;
    const char *expected;
};

TEST_F(InputTest, KeyDescriptions) {
    const name_case_t cases[] = {
        {TUI_KEY_F1, 10, "F1"},
        {TUI_KEY_ESCAPE, 10, "ESC"},
        {TUI_KEY_ENTER, 10, "ENTER"},
        {'a', 10, "A"}, // SDL's name, upper case
        {'/', 10, "/"},
        {TUI_KEY_LEFT, 10, "LEFT"},
        {TUI_KEY_LEFT, 3, "LE"}, // truncated
        {TUI_KEY_TAB, 10, "TAB"},
        {TUI_KEY_HOME, 10, "HOME"},
        {TUI_KEY_PGUP, 10, "PAGEUP"}, // six characters: SDL's name fits
        {TUI_KEY_PGDN, 10, "PGDN"},   // "PageDown" is too long
        {TUI_KEY_BACKSPACE, 10, "BACKSP"},
        {TUI_KEY_CAPSLOCK, 10, "CAPS"},
        {TUI_KEY_NUMLOCK, 10, "NUMLCK"},
        {TUI_KEY_SCRLCK, 10, "SCRLCK"},
        {TUI_KEY_PRTSCR, 10, "PRTSC"},
        {TUI_KEY_KEYPAD5, 10, "NUM5"}, // "Keypad 5"
        {TUI_KEY_SHIFT, 10, "SHIFT"},  // no scancode below 104
        {TUI_KEY_CTRL, 10, "CTRL"},
        {TUI_KEY_ALT, 10, "ALT"},
        {1000, 10, "??1000"},
        {1000, 4, "??1"},
        {-5, 10, "?\?-5"},
        {0, 10, "??0"},
        {TUI_MOUSE_LEFT, 10, "??256"},
    };
    for (const name_case_t &c : cases) {
        char buffer[16];
        // The filler holds no zero, so the comparison relies on the function to end the string
        // itself.
        std::memset(buffer, '#', sizeof(buffer));
        TUI_GetKeyDescription(c.key, buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << "key " << c.key << ", size " << c.size;
    }
    char untouched[4] = {'#', '#', '#', '\0'};
    // With size 0 there is no room even for the ending zero, so nothing may be written.
    TUI_GetKeyDescription(TUI_KEY_F1, untouched, 0);
    EXPECT_STREQ(untouched, "###");
}

TEST_F(InputTest, LetterNamesFollowTheKeyboardLayout) {
    // Every letter and digit gets a one-character upper-case name.
    for (int key = 'a'; key <= 'z'; ++key) {
        char buffer[10];
        TUI_GetKeyDescription(key, buffer, sizeof(buffer));
        // The letter itself depends on the layout, so just the length and the absence of lower
        // case are checked.
        EXPECT_EQ(std::strlen(buffer), 1u) << "key " << key << ": " << buffer;
        EXPECT_TRUE(buffer[0] < 'a' || buffer[0] > 'z') << "key " << key << ": " << buffer;
    }
}

TEST_F(InputTest, WaitBlocksWithoutBlinkOrTimeout) {
    // An event left over from before would end the wait at once.
    TH_FlushEvents();
    constexpr Uint32 kDelayMs = 150;
    std::atomic<bool> pushed{false};
    std::thread pusher([&] {
        SDL_Delay(kDelayMs);
        // Set before the push, so a wait woken by this event is sure to find it true.
        pushed = true;
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
    });
    // A timeout of 0 means no time limit, and no cell blinks here, so the wait has to last until
    // the event is pushed.
    TUI_WaitForEvent(0);
    // Read before the join, because after it the flag is true in any case.
    bool woke_after_push = pushed;
    pusher.join();
    EXPECT_TRUE(woke_after_push) << "the wait returned before any event was queued";
    // The event is not lost: the next read hands it on.
    bool seen = false;
    // The hook is there to notice the user event itself. The |= keeps a hit when other events
    // follow it, and the hook must go before the test ends because seen is a local.
    TUI_SetEventCallback(
        [](SDL_Event *event, void *data) {
            *static_cast<bool *>(data) |= event->type == SDL_USEREVENT;
            return 0;
        },
        &seen);
    TUI_GetChar();
    TUI_SetEventCallback(nullptr, nullptr);
    EXPECT_TRUE(seen);
}

TEST_F(InputTest, WaitWakesAtBlinkPhaseChange) {
    TH_FlushEvents();
    // A cell is two bytes, character then attribute: row 12, column 40 is cell 1000, so its
    // attribute is byte 2001. The top bit of 0x87 makes it blink.
    TUI_GetScreenData()[(12 * 80 + 40) * 2 + 1] = 0x87; // one blinking cell
    for (int i = 0; i < 3; ++i) {
        Uint32 start = SDL_GetTicks();
        TUI_WaitForEvent(0);
        Uint32 end = SDL_GetTicks();
        // The blink phase changes every 250 ms: a wait that starts at tick 1100 is in phase 4 and
        // must last until 1250, where phase 5 begins. Waking earlier fails here.
        EXPECT_NE(start / 250, end / 250) << "woke at " << end << " after starting at " << start;
        // The wait must not block; the bound leaves a loaded machine room.
        EXPECT_LE(end - start, 2000u) << "woke at " << end;
    }
    // A shorter timeout still wins.
    Uint32 start = SDL_GetTicks();
    TUI_WaitForEvent(5);
    EXPECT_LT(SDL_GetTicks() - start, 250u);
}

TEST_F(InputTest, WaitWithTimeoutReturnsAtPendingEventAndKeepsIt) {
    TH_FlushEvents();
    Uint32 start = SDL_GetTicks();
    TUI_WaitForEvent(20);
    // Nothing blinks and nothing is queued, so the full 20 ms must pass.
    EXPECT_GE(SDL_GetTicks() - start, 20u);
    TH_KeyDown(SDL_SCANCODE_Q);
    // The key is queued already, so the wait must return without using up its 100 seconds. It
    // leaves the event in place for the read below.
    TUI_WaitForEvent(100000);
    EXPECT_EQ(TH_ReadKeys(), Keys{'q'});
}

} // namespace

namespace {

// The harness drives the real main loop pass: a pointer move into a new cell
// takes one redraw pass, the key after it the next.
TEST_F(InputTest, HarnessStepsTheMainLoopUntilIdle) {
    tui_window_t *window = TUI_CreateWindow("Steps");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(TH_Step(), 1);
    TH_MouseMoveToCell(3, 3);
    TH_KeyPress(SDL_SCANCODE_ESCAPE); // the default Close action
    // The move gives the code 0, which asks for a redraw and ends the pass while Escape is still
    // queued, so the window is still open.
    EXPECT_EQ(TH_Step(), 1) << "the move into a new cell ends the first pass";
    EXPECT_EQ(TUI_GetTopWindow(), window);
    // 0 reports that no window is left, where the passes above gave 1.
    EXPECT_EQ(TH_StepUntilIdle(), 0) << "Escape closed the only window";
    EXPECT_EQ(TUI_GetTopWindow(), nullptr);
}

} // namespace
