// Headless driving and inspection of the toolkit for tests.
#include "harness/tui_harness.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "support/test_scope.h"

namespace {

// Feeds the toolkit input through SDL's event queue and reads the outcome back from its cell
// buffer. The input helpers build an SDL event, and TH_PushEvent stamps and queues it; nothing
// reacts until a main loop step or TH_ReadKeys takes it from the queue. The text and colour checks
// read through TH_Cell, which splits a cell's two bytes into a character and its colours. TH_Start
// comes first and TH_StopToolkit last. Modifier state and pointer position are kept by SDL, so
// they carry over from one call to the next.
void SetDefaultEnv(const char *name, const char *value) {
    if (std::getenv(name) == nullptr) {
        qv_test::SetEnvVar(name, value);
    }
}

// A cell is two bytes, glyph then attribute, stored row by row: cell (5, 5) of an 80 column screen
// starts at (5 * 80 + 5) * 2 = 810. Null means there is no buffer or the cell is off the screen,
// and TH_Cell turns that into a blank cell.
const unsigned char *CellBytes(int x, int y) {
    const unsigned char *screen = TUI_GetScreenData();
    if (screen == nullptr || x < 0 || x >= TUI_SCREEN_W || y < 0 || y >= TUI_SCREEN_H) {
        return nullptr;
    }
    return screen + (y * TUI_SCREEN_W + x) * 2;
}

std::string Utf8(unsigned int code_point) {
    char buffer[8];
    // The encoder returns the end of what it wrote, so the string is built from that range and
    // needs no terminator.
    char *end = TUI_UTF8_Encode(buffer, code_point);
    return std::string(buffer, end);
}

// Strips spaces only. A row of nothing but spaces becomes empty, which is why a check against ""
// means a blank row.
std::string TrimRight(const std::string &s) {
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Characters of a UTF-8 text, one string each.
std::vector<std::string> SplitChars(const std::string &text) {
    std::vector<std::string> chars;
    const char *p = text.c_str();
    while (*p != '\0') {
        const char *start = p;
        // On an invalid sequence the decoder returns 0 and leaves p where it was. Without the
        // extra step the loop would never end; with it the bad byte becomes an entry of its own.
        if (TUI_UTF8_Decode(&p) == 0) {
            ++p; // keep going on bad test input; it will simply not match
        }
        chars.emplace_back(start, p);
    }
    return chars;
}

std::string ColorText(int fg, int bg) {
    std::ostringstream out;
    out << "fg " << fg << " bg " << bg;
    return out.str();
}

Uint32 WindowID() {
    SDL_Window *window = TUI_GetSDLWindow();
    return window != nullptr ? SDL_GetWindowID(window) : 0;
}

void PushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    // An explicit symbol wins, so a test can pair a scancode with the symbol of another layout.
    event.key.keysym.sym = sym != SDLK_UNKNOWN ? sym : SDL_GetKeyFromScancode(scancode);
    // Modifiers are copied when the key is pushed, so TH_SetModState has to come before the key;
    // changing them later does not alter this field of a queued event.
    event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    TH_PushEvent(event);
}

void PushButton(Uint32 type, int button, int column, int row) {
    // The pointer moves first and its position is then read back from SDL, so the event's
    // coordinates agree with what SDL_GetMouseState reports. The warp's motion event also comes
    // ahead of the button event.
    TH_MouseMoveToCell(column, row);
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    TH_PushEvent(event);
}

} // namespace

std::string th_cell_t::text() const {
    return Utf8(unicode);
}

bool TH_Start(const char *font) {
    SetDefaultEnv("SDL_VIDEODRIVER", "offscreen");
    SetDefaultEnv("SDL_RENDER_DRIVER", "software");
    SetDefaultEnv("SDL_AUDIODRIVER", "dummy");
    // Otherwise a threaded software rasteriser makes every present slow.
    SetDefaultEnv("SDL_FRAMEBUFFER_ACCELERATION", "0");
    // The SDL variables above keep a value the environment already has, but the font is set on
    // each start, so one test's choice does not carry over to the next. All of them must be in
    // place before TUI_Init, as SDL picks its drivers when it initialises.
    qv_test::SetEnvVar("TALLOWMERE_FONT", font);
    if (TUI_Init() == 0) {
        return false;
    }
    // Modifiers and events left from before the start would otherwise reach the first test step.
    TH_SetModState(KMOD_NONE);
    TH_FlushEvents();
    return true;
}

void TH_StopToolkit() {
    // What a test set for the whole desktop ends with it, so the next test
    // starts on the desktop a new toolkit has.
    TUI_SetDesktopTitle(nullptr);
    TUI_SetPeriodicCallback(nullptr, nullptr, 0);
    TUI_SetInputMode(TUI_INPUT_NORMAL);
    TUI_SetEventCallback(nullptr, nullptr);
    TH_SetModState(KMOD_NONE);
    // TH_FlushEvents calls into the toolkit as well as SDL, so it runs before the shutdown.
    TH_FlushEvents();
    TUI_Shutdown();
}

void TH_ClearScreen() {
    if (unsigned char *screen = TUI_GetScreenData()) {
        // Writes the bytes directly, so the clip rectangle, cursor and current colours neither
        // matter nor change.
        std::memset(screen, 0, TUI_SCREEN_BYTES);
    }
}

th_cell_t TH_Cell(int x, int y) {
    // This is also the answer for a cell off the screen, which therefore looks the same as a
    // cleared one.
    th_cell_t cell{0, ' ', 0, 0, false};
    if (const unsigned char *bytes = CellBytes(x, y)) {
        cell.glyph = bytes[0];
        cell.unicode = bytes[0] == 0 ? ' ' : TUI_CP437ToUnicode(bytes[0]);
        // The attribute holds the foreground in bits 0-3, the background in bits 4-6 and blink in
        // bit 7: 0x9E gives foreground 14, background 1, blinking.
        cell.fg = bytes[1] & 15;
        cell.bg = (bytes[1] >> 4) & 7;
        cell.blink = (bytes[1] & 0x80) != 0;
    }
    return cell;
}

std::string TH_Row(int y) {
    std::string row;
    for (int x = 0; x < TUI_SCREEN_W; ++x) {
        row += TH_Cell(x, y).text();
    }
    return row;
}

std::vector<std::string> TH_Screen() {
    std::vector<std::string> rows;
    for (int y = 0; y < TUI_SCREEN_H; ++y) {
        rows.push_back(TH_Row(y));
    }
    return rows;
}

std::string TH_ScreenDump() {
    std::ostringstream out;
    out << "screen:\n";
    for (int y = 0; y < TUI_SCREEN_H; ++y) {
        char number[8];
        std::snprintf(number, sizeof(number), "%2d|", y);
        out << number << TH_Row(y) << "|\n";
    }
    return out.str();
}

std::string TH_Rect(int x, int y, int w, int h) {
    std::string text;
    for (int r = y; r < y + h; ++r) {
        // The separator goes between rows and not after the last, so a rectangle one row high is
        // plain text, as TH_RectEquals and TH_TextAt need.
        if (r > y) {
            text += '\n';
        }
        for (int c = x; c < x + w; ++c) {
            text += TH_Cell(c, r).text();
        }
    }
    return text;
}

testing::AssertionResult TH_RowEquals(int y, const std::string &expected) {
    std::string actual = TrimRight(TH_Row(y));
    if (actual == TrimRight(expected)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "row " << y << "\n  expected: \"" << TrimRight(expected)
                                       << "\"\n  actual:   \"" << actual << "\"\n"
                                       << TH_ScreenDump();
}

testing::AssertionResult TH_RectEquals(int x, int y, int w, int h,
                                       const std::vector<std::string> &expected) {
    std::ostringstream diff;
    // The number of expected rows must equal h. With h = 4 and five expected rows the check fails
    // even if the first four match; the diff then shows no '*', and the row count in the message
    // tells why.
    bool ok = static_cast<int>(expected.size()) == h;
    for (int r = 0; r < h; ++r) {
        std::string actual = TrimRight(TH_Rect(x, y + r, w, 1));
        // A missing expected row counts as blank, which keeps the index inside the vector.
        std::string want = r < static_cast<int>(expected.size()) ? TrimRight(expected[r]) : "";
        char marker = actual == want ? ' ' : '*';
        ok = ok && actual == want;
        diff << marker << " row " << y + r << ": \"" << actual << "\"";
        if (actual != want) {
            diff << "  expected \"" << want << "\"";
        }
        diff << "\n";
    }
    if (ok) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "rectangle at (" << x << ", " << y << ") size " << w << " x " << h << " ("
           << expected.size() << " expected rows)\n"
           << diff.str() << TH_ScreenDump();
}

testing::AssertionResult TH_TextAt(int x, int y, const std::string &text) {
    std::vector<std::string> chars = SplitChars(text);
    // The width is counted in characters, not bytes, so "é" covers one cell. Nothing is trimmed
    // here: trailing spaces in text must be on the screen too.
    std::string actual = TH_Rect(x, y, static_cast<int>(chars.size()), 1);
    if (actual == text) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "text at (" << x << ", " << y << ")\n  expected: \""
                                       << text << "\"\n  actual:   \"" << actual << "\"\n"
                                       << TH_ScreenDump();
}

testing::AssertionResult TH_RectColors(int x, int y, int w, int h, int fg, int bg) {
    std::ostringstream bad;
    int mismatches = 0;
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c) {
            th_cell_t cell = TH_Cell(c, r);
            // A negative colour switches off its half of the comparison.
            if ((fg >= 0 && cell.fg != fg) || (bg >= 0 && cell.bg != bg)) {
                // Every mismatch is counted, but only the first ten are listed, to keep the
                // message short for a large area.
                if (++mismatches <= 10) {
                    bad << "  cell (" << c << ", " << r << ") '" << cell.text()
                        << "': " << ColorText(cell.fg, cell.bg) << "\n";
                }
            }
        }
    }
    if (mismatches == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << mismatches << " cell(s) of the " << w << " x " << h << " area at (" << x << ", " << y
           << ") differ from " << ColorText(fg, bg) << " (-1: any):\n"
           << bad.str() << "  area text:\n"
           << TH_Rect(x, y, w, h);
}

testing::AssertionResult TH_ColorsAt(int x, int y, int w, int fg, int bg) {
    return TH_RectColors(x, y, w, 1, fg, bg);
}

void TH_SetModState(SDL_Keymod mods) {
    SDL_SetModState(mods);
}

void TH_PushEvent(SDL_Event event) {
    // The event was passed by value, so the caller's copy keeps its old stamp. The time stamp sits
    // at the same place in all SDL events, while the window id does not, hence the switch; a type
    // not listed there is queued with the id it came with.
    event.common.timestamp = SDL_GetTicks();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.key.windowID = WindowID();
        break;
    case SDL_TEXTINPUT:
        event.text.windowID = WindowID();
        break;
    case SDL_MOUSEMOTION:
        event.motion.windowID = WindowID();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.button.windowID = WindowID();
        break;
    case SDL_MOUSEWHEEL:
        event.wheel.windowID = WindowID();
        break;
    default:
        break;
    }
    SDL_PushEvent(&event);
}

void TH_KeyDown(SDL_Scancode scancode, SDL_Keycode sym) {
    PushKey(SDL_KEYDOWN, scancode, sym);
}

void TH_KeyRepeat(SDL_Scancode scancode, SDL_Keycode sym) {
    PushKey(SDL_KEYDOWN, scancode, sym, true);
}

void TH_KeyUp(SDL_Scancode scancode, SDL_Keycode sym) {
    PushKey(SDL_KEYUP, scancode, sym);
}

void TH_KeyPress(SDL_Scancode scancode, SDL_Keycode sym) {
    // Both events are only queued, so nothing is handled between the press and the release.
    TH_KeyDown(scancode, sym);
    TH_KeyUp(scancode, sym);
}

void TH_TextInput(const char *utf8) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    // Text too long for the event is cut but still terminated. The cut counts bytes, so it can
    // split a character of several bytes.
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    TH_PushEvent(event);
}

void TH_TypeText(const char *utf8) {
    for (const std::string &character : SplitChars(utf8)) {
        TH_TextInput(character.c_str());
    }
}

void TH_MouseMoveToPixel(int x, int y) {
    if (SDL_Window *window = TUI_GetSDLWindow()) {
        SDL_WarpMouseInWindow(window, x, y);
    }
}

void TH_MouseMoveToCell(int column, int row) {
    SDL_Window *window = TUI_GetSDLWindow();
    if (window == nullptr) {
        return;
    }
    int ww = 0;
    int wh = 0;
    int screen_w = 0;
    int screen_h = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    TUI_GetScreenSize(&screen_w, &screen_h);
    int cell_w = screen_w / TUI_SCREEN_W;
    int cell_h = screen_h / TUI_SCREEN_H;
    // The picture is taken as centred in the window, and half a cell is added to hit the middle.
    // With a 1024x768 window and a 640x400 picture, cells are 8x16 and cell (10, 5) is at x = 192
    // + 80 + 4 = 276, y = 184 + 80 + 8 = 272.
    TH_MouseMoveToPixel((ww - screen_w) / 2 + column * cell_w + cell_w / 2,
                        (wh - screen_h) / 2 + row * cell_h + cell_h / 2);
}

void TH_MouseButtonDown(int button, int column, int row) {
    PushButton(SDL_MOUSEBUTTONDOWN, button, column, row);
}

void TH_MouseButtonUp(int button, int column, int row) {
    PushButton(SDL_MOUSEBUTTONUP, button, column, row);
}

void TH_Click(int button, int column, int row) {
    TH_MouseButtonDown(button, column, row);
    TH_MouseButtonUp(button, column, row);
}

void TH_MouseWheel(int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    // SDL carries the wheel step as an integer and as a float; both are set so that a reader of
    // either sees the same movement.
    event.wheel.preciseY = static_cast<float>(y);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    TH_PushEvent(event);
}

void TH_Quit() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    TH_PushEvent(event);
}

std::vector<int> TH_ReadKeys() {
    std::vector<int> keys;
    for (int key = TUI_GetChar(); key != -1; key = TUI_GetChar()) {
        keys.push_back(key);
    }
    return keys;
}

void TH_FlushEvents() {
    TUI_DiscardWaitedEvent();
    // Pumping first moves input still waiting in the video driver into the queue, so the flush
    // drops it as well.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

SDL_Color TH_PixelAt(int px, int py) {
    // A pixel outside the picture, or no picture at all, gives black with alpha 0.
    SDL_Color color = {0, 0, 0, 0};
    SDL_Surface *surface = TUI_GetScreenSurface();
    if (surface == nullptr || px < 0 || py < 0 || px >= surface->w || py >= surface->h) {
        return color;
    }
    SDL_LockSurface(surface);
    // One byte per pixel holds a palette index. Rows are pitch bytes apart, which can be more than
    // the width.
    Uint8 index = static_cast<Uint8 *>(surface->pixels)[py * surface->pitch + px];
    SDL_UnlockSurface(surface);
    return surface->format->palette->colors[index];
}

bool TH_SavePNG(const std::string &path) {
    SDL_Surface *surface = TUI_GetScreenSurface();
    return surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
}

std::string TH_Screenshot(const std::string &name) {
    std::filesystem::path dir;
    if (const char *env = std::getenv("TH_SCREENSHOT_DIR")) {
        dir = env;
    } else {
        dir = std::filesystem::path(QV_BINARY_DIR) / "tests" / "tallowmere" / "screenshots";
    }
    std::error_code error;
    // With an error code this call does not throw for a folder it cannot create; the save then
    // fails and the caller gets an empty path.
    std::filesystem::create_directories(dir, error);
    std::string path = (dir / (name + ".png")).string();
    return TH_SavePNG(path) ? path : std::string();
}
