// SDL events to key codes, input modes, modifiers, the event hook, the mouse
// cell, waiting for events, and key names.
#include "tallowmere/tui_input.h"

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_observer.h"
#include "tallowmere/tui_screen.h"

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kNumScancodes = 232;
// Key names come from the scancodes below this (the main keyboard and keypad).
constexpr int kNamedScancodes = 104;
// SDL names longer than this do not fit the key-binding columns.
constexpr unsigned int kMaxSDLNameChars = 6;
constexpr int kHighestMouseButton = 15;
constexpr Uint32 kBlinkPeriodMs = 250;

struct scancode_key_t {
    SDL_Scancode scancode;
    int key;
};

// Single keys; letters, digits and F1 to F10 run in order and are filled in
// by BuildScancodeTable. Every scancode not listed translates to 0.
constexpr scancode_key_t kScancodeKeys[] = {
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, TUI_KEY_ENTER},
    {SDL_SCANCODE_ESCAPE, TUI_KEY_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, TUI_KEY_BACKSPACE},
    {SDL_SCANCODE_TAB, TUI_KEY_TAB},
    {SDL_SCANCODE_SPACE, TUI_KEY_SPACE},
    {SDL_SCANCODE_MINUS, '-'},
    {SDL_SCANCODE_EQUALS, '='},
    {SDL_SCANCODE_LEFTBRACKET, '['},
    {SDL_SCANCODE_RIGHTBRACKET, ']'},
    {SDL_SCANCODE_BACKSLASH, '\\'},
    {SDL_SCANCODE_SEMICOLON, ';'},
    {SDL_SCANCODE_APOSTROPHE, '\''},
    {SDL_SCANCODE_GRAVE, '`'},
    {SDL_SCANCODE_COMMA, ','},
    {SDL_SCANCODE_PERIOD, '.'},
    {SDL_SCANCODE_SLASH, '/'},
    {SDL_SCANCODE_CAPSLOCK, TUI_KEY_CAPSLOCK},
    {SDL_SCANCODE_F11, TUI_KEY_F11},
    {SDL_SCANCODE_F12, TUI_KEY_F12},
    {SDL_SCANCODE_PRINTSCREEN, TUI_KEY_PRTSCR},
    {SDL_SCANCODE_SCROLLLOCK, TUI_KEY_SCRLCK},
    {SDL_SCANCODE_PAUSE, TUI_KEY_PAUSE},
    {SDL_SCANCODE_INSERT, TUI_KEY_INS},
    {SDL_SCANCODE_HOME, TUI_KEY_HOME},
    {SDL_SCANCODE_PAGEUP, TUI_KEY_PGUP},
    {SDL_SCANCODE_DELETE, TUI_KEY_DEL},
    {SDL_SCANCODE_END, TUI_KEY_END},
    {SDL_SCANCODE_PAGEDOWN, TUI_KEY_PGDN},
    {SDL_SCANCODE_RIGHT, TUI_KEY_RIGHT},
    {SDL_SCANCODE_LEFT, TUI_KEY_LEFT},
    {SDL_SCANCODE_DOWN, TUI_KEY_DOWN},
    {SDL_SCANCODE_UP, TUI_KEY_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, TUI_KEY_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, '/'},
    {SDL_SCANCODE_KP_MULTIPLY, '*'},
    {SDL_SCANCODE_KP_MINUS, '-'},
    {SDL_SCANCODE_KP_PLUS, '+'},
    {SDL_SCANCODE_KP_ENTER, TUI_KEY_ENTER},
    // The keypad gives the navigation codes whatever the Num Lock state.
    {SDL_SCANCODE_KP_1, TUI_KEY_END},
    {SDL_SCANCODE_KP_2, TUI_KEY_DOWN},
    {SDL_SCANCODE_KP_3, TUI_KEY_PGDN},
    {SDL_SCANCODE_KP_4, TUI_KEY_LEFT},
    {SDL_SCANCODE_KP_5, TUI_KEY_KEYPAD5},
    {SDL_SCANCODE_KP_6, TUI_KEY_RIGHT},
    {SDL_SCANCODE_KP_7, TUI_KEY_HOME},
    {SDL_SCANCODE_KP_8, TUI_KEY_UP},
    {SDL_SCANCODE_KP_9, TUI_KEY_PGUP},
    {SDL_SCANCODE_KP_0, TUI_KEY_INS},
    {SDL_SCANCODE_KP_EQUALS, '='},
    {SDL_SCANCODE_LCTRL, TUI_KEY_CTRL},
    {SDL_SCANCODE_RCTRL, TUI_KEY_CTRL},
    {SDL_SCANCODE_LSHIFT, TUI_KEY_SHIFT},
    {SDL_SCANCODE_RSHIFT, TUI_KEY_SHIFT},
    {SDL_SCANCODE_LALT, TUI_KEY_ALT},
    {SDL_SCANCODE_RALT, TUI_KEY_ALT},
};

constexpr std::array<int, kNumScancodes> BuildScancodeTable() {
    std::array<int, kNumScancodes> t{};
    for (int i = 0; i < 26; ++i) {
        t[SDL_SCANCODE_A + i] = 'a' + i;
    }
    for (int i = 0; i < 9; ++i) {
        t[SDL_SCANCODE_1 + i] = '1' + i;
    }
    for (int i = 0; i < 10; ++i) {
        t[SDL_SCANCODE_F1 + i] = TUI_KEY_F1 + i;
    }
    for (const scancode_key_t &entry : kScancodeKeys) {
        t[entry.scancode] = entry.key;
    }
    return t;
}

constexpr std::array<int, kNumScancodes> kScancodeToKey = BuildScancodeTable();

struct key_name_t {
    int key;
    const char *name;
};

// Searched from the first entry.
constexpr key_name_t kKeyNames[] = {
    {TUI_KEY_BACKSPACE, "BACKSP"},
    {TUI_KEY_TAB, "TAB"},
    {TUI_KEY_INS, "INS"},
    {TUI_KEY_DEL, "DEL"},
    {TUI_KEY_PGUP, "PGUP"},
    {TUI_KEY_PGDN, "PGDN"},
    {TUI_KEY_ENTER, "ENTER"},
    {TUI_KEY_ESCAPE, "ESC"},
    {TUI_KEY_F1, "F1"},
    {TUI_KEY_F2, "F2"},
    {TUI_KEY_F3, "F3"},
    {TUI_KEY_F4, "F4"},
    {TUI_KEY_F5, "F5"},
    {TUI_KEY_F6, "F6"},
    {TUI_KEY_F7, "F7"},
    {TUI_KEY_F8, "F8"},
    {TUI_KEY_F9, "F9"},
    {TUI_KEY_F10, "F10"},
    {TUI_KEY_F11, "F11"},
    {TUI_KEY_F12, "F12"},
    {TUI_KEY_HOME, "HOME"},
    {TUI_KEY_END, "END"},
    {'-', "-"},
    {'=', "="},
    {TUI_KEY_NUMLOCK, "NUMLCK"},
    {TUI_KEY_SCRLCK, "SCRLCK"},
    {TUI_KEY_PAUSE, "PAUSE"},
    {TUI_KEY_PRTSCR, "PRTSC"},
    {TUI_KEY_UP, "UP"},
    {TUI_KEY_DOWN, "DOWN"},
    {TUI_KEY_LEFT, "LEFT"},
    {TUI_KEY_RIGHT, "RIGHT"},
    {TUI_KEY_ALT, "ALT"},
    {TUI_KEY_ALT, "ALT"},
    {TUI_KEY_SHIFT, "SHIFT"},
    {TUI_KEY_CAPSLOCK, "CAPS"},
    {TUI_KEY_CTRL, "CTRL"},
    {TUI_KEY_KEYPAD5, "NUM5"},
    {TUI_KEY_SPACE, "SPACE"},
    {'a', "A"},
    {'b', "B"},
    {'c', "C"},
    {'d', "D"},
    {'e', "E"},
    {'f', "F"},
    {'g', "G"},
    {'h', "H"},
    {'i', "I"},
    {'j', "J"},
    {'k', "K"},
    {'l', "L"},
    {'m', "M"},
    {'n', "N"},
    {'o', "O"},
    {'p', "P"},
    {'q', "Q"},
    {'r', "R"},
    {'s', "S"},
    {'t', "T"},
    {'u', "U"},
    {'v', "V"},
    {'w', "W"},
    {'x', "X"},
    {'y', "Y"},
    {'z', "Z"},
    {'0', "0"},
    {'1', "1"},
    {'2', "2"},
    {'3', "3"},
    {'4', "4"},
    {'5', "5"},
    {'6', "6"},
    {'7', "7"},
    {'8', "8"},
    {'9', "9"},
    {'[', "["},
    {']', "]"},
    {';', ";"},
    {'`', "`"},
    {',', ","},
    {'.', "."},
    {'/', "/"},
    {'\\', "\\"},
    {'\'', "'"},
};

int input_mode = TUI_INPUT_NORMAL;
tui_event_callback_t event_callback = nullptr;
void *event_callback_data = nullptr;
int last_mouse_x = 0;
int last_mouse_y = 0;
// The event that ended the last wait: SDL hands it over when it wakes, and
// TUI_GetChar reads it before anything still queued.
SDL_Event waited_event;
bool have_waited_event = false;
unsigned long events_read = 0;
std::vector<std::string> dropped_files;

// A shutdown forgets the event of the last wait: it belongs to a screen
// that is gone.
int InputObserver(const tui_notice_t *notice, void *) {
    if (notice->kind == TUI_NOTICE_SHUTDOWN) {
        have_waited_event = false;
    }
    return 0;
}

bool NextEvent(SDL_Event *event) {
    if (have_waited_event) {
        *event = waited_event;
        have_waited_event = false;
    } else if (SDL_PollEvent(event) == 0) {
        return false;
    }
    ++events_read;
    return true;
}

bool IsPrintable(int c) {
    return c >= 32 && c <= 126;
}

// The keys that move and erase in a text box, and Control (which stops
// speech), reach an edit besides the typed characters. A keypad key with
// Num Lock on types its digit instead.
bool IsEditingKey(const SDL_KeyboardEvent &key) {
    switch (key.keysym.scancode) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return true;
    case SDL_SCANCODE_KP_4:
    case SDL_SCANCODE_KP_6:
    case SDL_SCANCODE_KP_7:
    case SDL_SCANCODE_KP_1:
        return (key.keysym.mod & KMOD_NUM) == 0;
    default:
        return false;
    }
}

int KeyDownCode(const SDL_KeyboardEvent &key, bool *ignore) {
    int k = TUI_ScancodeToKey(key.keysym.scancode);
    int s = key.keysym.sym;
    *ignore = false;
    switch (input_mode) {
    case TUI_INPUT_RAW:
        // Raw input reads single presses (a binding prompt): a key held
        // down, such as the Enter that opened the prompt, must not repeat
        // into the next press.
        if (key.repeat != 0) {
            *ignore = true;
            return 0;
        }
        return k;
    case TUI_INPUT_TEXT:
        if (s == SDLK_ESCAPE || s == SDLK_BACKSPACE || s == SDLK_RETURN) {
            return IsPrintable(k) ? s : k;
        }
        if (IsEditingKey(key)) {
            return k;
        }
        *ignore = true;
        return 0;
    default:
        // The layout's character for character keys. A symbol outside
        // printable ASCII (a layout's "é", or a key without a character)
        // would land on an unrelated code such as Pause: keep the physical
        // key's code instead.
        return IsPrintable(k) && IsPrintable(s) ? s : k;
    }
}

// A window that takes characters typed outside a text box (type to filter)
// wants SDL's text events in normal mode too; elsewhere they stay off, as
// an active input method would swallow key presses.
bool typed_text_wanted = false;
// What the last key press typed (TUI_TypedKey).
int typed_key = 0;

bool TextEventsWanted() {
    return input_mode == TUI_INPUT_TEXT || (input_mode == TUI_INPUT_NORMAL && typed_text_wanted);
}

void ApplyTextEvents() {
    if (TextEventsWanted()) {
        if (!SDL_IsTextInputActive()) {
            SDL_StartTextInput();
        }
    } else if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

// An input method commit, or a burst of typing, arrives as one text event
// holding several characters. The characters after the first wait here and
// are delivered, in order, before any newer SDL event is read.
std::string pending_text;
size_t pending_pos = 0;
constexpr unsigned int kMaxCodePoint = 0x10FFFF;

void ClearPendingText() {
    pending_text.clear();
    pending_pos = 0;
}

bool HasPendingText() {
    return pending_pos < pending_text.size();
}

int CharacterCode(unsigned int c) {
    if (c < 128) {
        return static_cast<int>(c);
    }
    return static_cast<int>(c) + (TUI_UNICODE_BASE - 128);
}

// The next pending character's code. An invalid sequence gives 0 and drops
// the rest of the text, which cannot be decoded past it.
int NextPendingCode() {
    const char *start = pending_text.c_str() + pending_pos;
    const char *p = start;
    unsigned int c = TUI_UTF8_Decode(&p);
    // Four bytes can spell numbers past Unicode's last code point; as key
    // codes they would land outside the key code space.
    if (p == start || c > kMaxCodePoint) {
        ClearPendingText();
        return 0;
    }
    pending_pos += static_cast<size_t>(p - start);
    if (!HasPendingText()) {
        ClearPendingText();
    }
    return CharacterCode(c);
}

// SDL queues a key's text event right behind its key press. In normal mode
// the text (Shift and the layout applied: "!" for Shift+1) is taken with
// the press; without one, Shift at least makes a letter a capital.
int TypedWithKeyPress(int key) {
    SDL_Event next;
    if (typed_text_wanted &&
        SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_TEXTINPUT &&
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        ++events_read;
        const char *p = next.text.text;
        unsigned int c = TUI_UTF8_Decode(&p);
        if (p != next.text.text && c >= 32 && c != 127 && c <= kMaxCodePoint) {
            return CharacterCode(c);
        }
    }
    if (key >= 'a' && key <= 'z' && TUI_GetModifierState(TUI_MOD_SHIFT)) {
        return key - ('a' - 'A');
    }
    return key;
}

int TextInputCode(const char *text) {
    pending_text.assign(text);
    pending_pos = 0;
    return NextPendingCode();
}

int MouseButtonCode(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return TUI_MOUSE_LEFT;
    case SDL_BUTTON_MIDDLE:
        return TUI_MOUSE_MIDDLE;
    case SDL_BUTTON_RIGHT:
        return TUI_MOUSE_RIGHT;
    default:
        return TUI_MOUSE_RIGHT + button;
    }
}

// An SDL key name fits when it is short and every character has a glyph.
bool UsableSDLName(const char *name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    unsigned int count = 0;
    const char *p = name;
    while (*p != '\0') {
        unsigned int c = TUI_UTF8_Decode(&p);
        if (c == 0 || TUI_UnicodeToCP437(c) < 0 || ++count > kMaxSDLNameChars) {
            return false;
        }
    }
    return true;
}

const char *KeyName(int key) {
    if (key == TUI_KEY_ENTER) {
        return "ENTER";
    }
    if (key == TUI_KEY_ESCAPE) {
        return "ESC";
    }
    for (int scancode = 0; scancode < kNamedScancodes; ++scancode) {
        if (kScancodeToKey[scancode] == key) {
            const char *name =
                SDL_GetKeyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
            if (UsableSDLName(name)) {
                return name;
            }
            break;
        }
    }
    for (const key_name_t &entry : kKeyNames) {
        if (entry.key == key) {
            return entry.name;
        }
    }
    return nullptr;
}

} // namespace

int TUI_ScancodeToKey(int scancode) {
    if (scancode < 0 || scancode >= kNumScancodes) {
        return 0;
    }
    return kScancodeToKey[scancode];
}

int TUI_GetChar() {
    if (HasPendingText()) {
        return NextPendingCode();
    }
    // The screen starts with SDL's text input off; text mode (or a window
    // that takes typed characters) turns it on.
    ApplyTextEvents();
    SDL_Event event;
    while (NextEvent(&event)) {
        if (event_callback != nullptr && event_callback(&event, event_callback_data) != 0) {
            continue;
        }
        switch (event.type) {
        case SDL_QUIT:
            return TUI_KEY_ESCAPE;
        case SDL_KEYDOWN: {
            bool ignore = false;
            int key = KeyDownCode(event.key, &ignore);
            if (!ignore) {
                typed_key = input_mode == TUI_INPUT_NORMAL && IsPrintable(key)
                                ? TypedWithKeyPress(key)
                                : key;
                return key;
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (input_mode == TUI_INPUT_TEXT) {
                return TextInputCode(event.text.text);
            }
            break;
        case SDL_MOUSEMOTION: {
            int column = 0;
            int row = 0;
            TUI_GetMousePosition(&column, &row);
            if (column != last_mouse_x || row != last_mouse_y) {
                last_mouse_x = column;
                last_mouse_y = row;
                return 0;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button <= kHighestMouseButton) {
                return MouseButtonCode(event.button.button);
            }
            break;
        case SDL_MOUSEWHEEL:
            return event.wheel.y > 0 ? TUI_MOUSE_SCROLLUP : TUI_MOUSE_SCROLLDOWN;
        case SDL_DROPFILE:
            if (event.drop.file != nullptr) {
                dropped_files.emplace_back(event.drop.file);
                SDL_free(event.drop.file);
                return 0; // the loop hands it over before it reads on
            }
            break;
        case SDL_WINDOWEVENT:
        case SDL_RENDER_TARGETS_RESET:
            // What the window shows may be gone; the next turn presents anew.
            TUI_InvalidateScreen();
            break;
        case SDL_RENDER_DEVICE_RESET:
            TUI_ResetScreenTexture();
            break;
        default:
            break;
        }
    }
    return -1;
}

void TUI_WaitForEvent(int timeout_ms) {
    if (HasPendingText() || have_waited_event) {
        return; // characters of the last text event are still to be read
    }
    Uint32 timeout = timeout_ms > 0 ? static_cast<Uint32>(timeout_ms) : 0;
    if (TUI_ScreenHasBlink()) {
        // Wake just after the next blink phase change so the loop redraws.
        Uint32 r = SDL_GetTicks() % kBlinkPeriodMs;
        if (timeout == 0 || timeout > kBlinkPeriodMs - r) {
            timeout = kBlinkPeriodMs + 1 - r;
        }
    }
    // SDL sleeps in the video driver's own wait where it has one, so an idle
    // window costs no wake-ups between events and deadlines. The event is
    // taken, not peeked: a peek can leave SDL's end-of-poll marker ahead of
    // it, and the next read would stop short of the event.
    int timeout_arg = timeout == 0 ? -1 : static_cast<int>(timeout);
    have_waited_event = SDL_WaitEventTimeout(&waited_event, timeout_arg) == 1;
    if (have_waited_event) {
        TUI_AddObserver(InputObserver, nullptr);
    }
}

void TUI_DiscardWaitedEvent() {
    have_waited_event = false;
}

unsigned long TUI_EventCount() {
    return events_read;
}

void TUI_WakeMainLoop() {
    // SDL_PushEvent may be called from any thread; a user event carries no
    // input, so TUI_GetChar passes over it.
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

void TUI_SetInputMode(int mode) {
    input_mode = mode;
    ApplyTextEvents();
    if (mode != TUI_INPUT_TEXT) {
        // Text events are not read outside text-input mode; neither is the
        // rest of one that arrived while it was on.
        ClearPendingText();
    }
}

void TUI_SetTypedTextWanted(bool wanted) {
    if (wanted != typed_text_wanted) {
        typed_text_wanted = wanted;
        ApplyTextEvents();
    }
}

int TUI_TypedKey() {
    return typed_key;
}

int TUI_GetInputMode() {
    return input_mode;
}

int TUI_GetModifierState(int which) {
    SDL_Keymod mods = SDL_GetModState();
    switch (which) {
    case TUI_MOD_SHIFT:
        return (mods & KMOD_SHIFT) != 0;
    case TUI_MOD_CTRL:
        return (mods & KMOD_CTRL) != 0;
    case TUI_MOD_ALT:
        return (mods & KMOD_ALT) != 0;
    default:
        return 0;
    }
}

std::vector<std::string> TUI_TakeDroppedFiles() {
    std::vector<std::string> files;
    files.swap(dropped_files);
    return files;
}

void TUI_SetEventCallback(tui_event_callback_t callback, void *user_data) {
    event_callback = callback;
    event_callback_data = callback != nullptr ? user_data : nullptr;
}

void TUI_GetMousePosition(int *column, int *row) {
    int mx = 0;
    int my = 0;
    int ww = 0;
    int wh = 0;
    int screen_w = 0;
    int screen_h = 0;
    SDL_GetMouseState(&mx, &my);
    if (SDL_Window *window = TUI_GetSDLWindow()) {
        SDL_GetWindowSize(window, &ww, &wh);
    }
    TUI_GetScreenSize(&screen_w, &screen_h);
    int x = 0;
    int y = 0;
    // Before start-up there is no picture to map onto.
    if (screen_w > 0 && screen_h > 0) {
        x = (mx - (ww - screen_w) / 2) * TUI_SCREEN_W / screen_w;
        y = (my - (wh - screen_h) / 2) * TUI_SCREEN_H / screen_h;
    }
    *column = SDL_clamp(x, 0, TUI_SCREEN_W - 1);
    *row = SDL_clamp(y, 0, TUI_SCREEN_H - 1);
}

void TUI_GetKeyDescription(int key, char *buffer, size_t size) {
    const char *name = KeyName(key);
    if (name == nullptr) {
        TUI_snprintf(buffer, size, "??%i", key);
        return;
    }
    if (size == 0) {
        return;
    }
    TUI_StringCopy(buffer, name, size);
    for (char *p = buffer; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
}
