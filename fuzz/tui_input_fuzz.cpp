// libFuzzer target: SDL key, text-input and mouse events, as a keyboard, an
// input method or a hostile X client could deliver them, decoded by the
// toolkit in each input mode, and every resulting key code named. Codes stay
// in the key code space, names are terminated within their buffer and, when
// the buffer is large, whole UTF-8.
//
// Input: byte 0 picks the input mode; then events, each a kind byte and its
// fields: key down/up (scancode 2, symbol 4, modifiers 2, repeat 1), text
// (length 1, up to 31 bytes), mouse button (button 1, x 2, y 2), wheel (y 1),
// and a bare key code (4) named directly.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fuzz_toolkit.h"
#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_screen.h"

namespace {

struct reader_t {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos = 0;
    bool More() const { return pos < size; }
    std::uint32_t Take(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = (value << 8) | (pos < size ? data[pos] : 0);
            ++pos;
        }
        return value;
    }
};

bool ValidUtf8(const char *text) {
    const char *p = text;
    while (*p != '\0') {
        const char *before = p;
        if (TUI_UTF8_Decode(&p) == 0 || p == before) {
            return false;
        }
    }
    return true;
}

void CheckName(int key) {
    for (std::size_t size : {1u, 2u, 5u, 64u}) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof(buffer));
        TUI_GetKeyDescription(key, buffer, size);
        if (std::memchr(buffer, '\0', size) == nullptr) {
            std::abort(); // not terminated inside the buffer
        }
        if (size == 64 && !ValidUtf8(buffer)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool ready = (FuzzStartToolkit(), true);
    (void)ready;
    if (size == 0) {
        return 0;
    }
    reader_t in{data, size};
    TUI_SetInputMode(static_cast<int>(in.Take(1) % 3));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    int pushed = 0;
    while (in.More() && pushed < 64) {
        SDL_Event event{};
        switch (in.Take(1) % 6) {
        case 0:
        case 1: {
            const bool down = (in.data[in.pos - 1] % 6) == 0;
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = static_cast<SDL_Scancode>(in.Take(2) % SDL_NUM_SCANCODES);
            event.key.keysym.sym = static_cast<SDL_Keycode>(in.Take(4));
            event.key.keysym.mod = static_cast<Uint16>(in.Take(2));
            event.key.repeat = static_cast<Uint8>(in.Take(1));
            break;
        }
        case 2: {
            event.type = SDL_TEXTINPUT;
            const std::size_t length = in.Take(1) % sizeof(event.text.text);
            for (std::size_t i = 0; i < length; ++i) {
                event.text.text[i] = static_cast<char>(in.Take(1));
            }
            break;
        }
        case 3:
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.button = static_cast<Uint8>(in.Take(1));
            event.button.state = SDL_PRESSED;
            event.button.x = static_cast<Sint32>(in.Take(2)) - 1000;
            event.button.y = static_cast<Sint32>(in.Take(2)) - 1000;
            break;
        case 4:
            event.type = SDL_MOUSEWHEEL;
            event.wheel.y = static_cast<Sint8>(in.Take(1));
            break;
        default:
            CheckName(static_cast<int>(in.Take(4)));
            continue;
        }
        if (SDL_PushEvent(&event) == 1) {
            ++pushed;
        }
    }
    // A text event gives one code per character: at most 31 per event.
    for (int reads = 0; reads < 64 * 40; ++reads) {
        const int key = TUI_GetChar();
        if (key == -1) {
            return 0;
        }
        if (key < 0 || key > TUI_UNICODE_BASE - 128 + 0x10FFFF) {
            std::fprintf(stderr, "key code %d out of range\n", key);
            std::abort();
        }
        if (key > 0) {
            CheckName(key);
        }
    }
    std::abort(); // the queue never ran dry
}
