// Drawing into the cell buffer: cursor, colours, text, clipping and shapes,
// plus UTF-8 and code page 437 conversion and bounded string helpers.
#include "tallowmere/tui_draw.h"

#include "tallowmere/tui_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The character each code page 437 glyph shows; 1-31 and 127 are the classic
// display symbols.
constexpr unsigned int kCP437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 48
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 80
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 112
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, //
};

// What a letter of U+00C0-U+017F looks like without its accent, for those
// code page 437 lacks; '*' where no ASCII letter comes close (Thorn, the
// ligatures IJ and OE).
constexpr const char kBaseLetters[] = "AAAAAAACEEEEIIII"
                                      "DNOOOOOxOUUUUY*s"
                                      "aaaaaaaceeeeiiii"
                                      "dnooooo/ouuuuy*y"
                                      "AaAaAaCcCcCcCcDd"
                                      "DdEeEeEeEeEeGgGg"
                                      "GgGgHhHhIiIiIiIi"
                                      "Ii**JjKkkLlLlLlL"
                                      "lLlNnNnNnnNnOoOo"
                                      "Oo**RrRrRrSsSsSs"
                                      "SsTtTtTtUuUuUuUu"
                                      "UuUuWwYyYZzZzZzs";
// The table is indexed by the distance from here: U+0141 is at 0x141 - 0xC0 = 129, which holds
// 'L'.
constexpr unsigned int kBaseLettersFirst = 0x00C0;
// Twelve rows of 16 make 192 letters, and the 1 taken off is the string's terminator. A letter
// lost or added in the table would shift all those after it, and this stops the build when the
// count is off.
static_assert(sizeof(kBaseLetters) - 1 == 0x0180 - kBaseLettersFirst);

struct look_alike_t {
    unsigned int code_point;
    char glyph;
};

// Punctuation that messages and file names commonly hold (typographic quotes
// and dashes, odd spaces), drawn as its ASCII look-alike. Sorted.
constexpr look_alike_t kLookAlikes[] = {
    {0x00A6, '|'},  {0x00A8, '"'},  {0x00B3, '3'},  {0x00B4, '\''}, {0x00B8, ','}, {0x00B9, '1'},
    {0x02B9, '\''}, {0x02BA, '"'},  {0x02BC, '\''}, {0x02C6, '^'},  {0x02DC, '~'}, {0x2002, ' '},
    {0x2003, ' '},  {0x2004, ' '},  {0x2005, ' '},  {0x2006, ' '},  {0x2007, ' '}, {0x2008, ' '},
    {0x2009, ' '},  {0x200A, ' '},  {0x2010, '-'},  {0x2011, '-'},  {0x2012, '-'}, {0x2013, '-'},
    {0x2014, '-'},  {0x2015, '-'},  {0x2018, '\''}, {0x2019, '\''}, {0x201A, ','}, {0x201B, '\''},
    {0x201C, '"'},  {0x201D, '"'},  {0x201E, '"'},  {0x201F, '"'},  {0x2024, '.'}, {0x2026, '.'},
    {0x202F, ' '},  {0x2032, '\''}, {0x2033, '"'},  {0x2039, '<'},  {0x203A, '>'}, {0x2044, '/'},
    {0x205F, ' '},  {0x2212, '-'},  {0x2215, '/'},  {0x2217, '*'},  {0x2223, '|'}, {0x3000, ' '},
};

// The test is >= and not >, so a code point entered twice fails as well as one out of order. It
// runs at compile time, through the assertion below.
constexpr bool LookAlikesSorted() {
    for (size_t i = 1; i < std::size(kLookAlikes); ++i) {
        if (kLookAlikes[i - 1].code_point >= kLookAlikes[i].code_point) {
            return false;
        }
    }
    return true;
}
static_assert(LookAlikesSorted(), "kLookAlikes is searched by halves");

// Box-drawing glyphs by line kind (rows) and position (columns).
enum { kLineTop = 0, kLineMiddle = 1, kLineDivider = 2, kLineBottom = 3 };
enum { kPosLeft = 0, kPosInterior = 1, kPosInner = 2, kPosRight = 3 };
// The middle row's interior is a space, so drawing a frame also clears the inside of the window.
// TUI_DrawSeparator compares against that same row to find cells nothing has been drawn over.
constexpr unsigned char kBoxGlyphs[4][4] = {
    {218, 196, 194, 191},
    {179, 32, 179, 179},
    {195, 196, 197, 180},
    {192, 196, 193, 217},
};

constexpr int kFrameColor = TUI_COLOR_BRIGHT_CYAN;
constexpr int kShadowAttr = TUI_COLOR_DARK_GREY; // dark grey on black

// Left and top are inside the area, right and bottom are one past it, so an area with left equal
// to right holds no cells.
struct clip_rect_t {
    int left, right, top, bottom;
};

// The cursor may lie off the screen, since TUI_GotoXY takes any position; the cell functions do
// the bounds checks.
int cursor_x = 0;
int cursor_y = 0;
int fg_color = TUI_COLOR_GREY;
// Holds the blink flag as well as the colour, as TUI_BGColor adds it, so saving and restoring this
// one number keeps both.
int bg_value = TUI_COLOR_BLACK;
// The last entry is the area in force. The first is the whole screen and is never popped.
std::vector<clip_rect_t> clip_stack;

int CurrentAttr() {
    // Foreground in the low four bits, background in the high four: background 1 with foreground
    // 15 gives 0x1F.
    return ((bg_value & 15) << 4) | (fg_color & 15);
}

// Creates the full-screen area on first use, so back() always has an entry. The reference points
// into the vector and a push may move it, so code that pushes has to take a copy.
const clip_rect_t &CurrentClip() {
    TUI_InitClipArea();
    return clip_stack.back();
}

bool InsideClip(int x, int y) {
    const clip_rect_t &clip = CurrentClip();
    return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
}

// Writes one cell of the given buffer; cells off the screen are dropped so
// a stray cursor can never write outside the buffer.
inline void PutCell(unsigned char *screen, int x, int y, int c, int attr) {
    if (screen == nullptr || x < 0 || x >= TUI_SCREEN_W || y < 0 || y >= TUI_SCREEN_H) {
        return;
    }
    // Each cell is two bytes, the glyph and then its attribute, stored row by row.
    unsigned char *cell = screen + (y * TUI_SCREEN_W + x) * 2;
    cell[0] = static_cast<unsigned char>(c);
    cell[1] = static_cast<unsigned char>(attr);
}

void SetCell(int x, int y, int c, int attr) {
    PutCell(TUI_GetScreenData(), x, y, c, attr);
}

// Cells x0 to x1 - 1 of row y, as SetCell would write them one by one
// inside the clip rectangle; the window frames fill most of the screen
// this way every frame.
void FillRow(int y, int x0, int x1, int c, int attr) {
    unsigned char *screen = TUI_GetScreenData();
    const clip_rect_t &clip = CurrentClip();
    if (screen == nullptr || y < std::max(clip.top, 0) ||
        y >= std::min(clip.bottom, TUI_SCREEN_H)) {
        return;
    }
    // Both ends are trimmed to the clip rectangle and the screen before the cell pointer is worked
    // out. When nothing is left, x0 is not below x1 and the loop writes nothing.
    x0 = std::max({x0, clip.left, 0});
    x1 = std::min({x1, clip.right, TUI_SCREEN_W});
    for (unsigned char *cell = screen + (y * TUI_SCREEN_W + x0) * 2; x0 < x1; ++x0, cell += 2) {
        cell[0] = static_cast<unsigned char>(c);
        cell[1] = static_cast<unsigned char>(attr);
    }
}

int GetCellChar(int x, int y) {
    unsigned char *screen = TUI_GetScreenData();
    if (screen == nullptr || x < 0 || x >= TUI_SCREEN_W || y < 0 || y >= TUI_SCREEN_H) {
        // No glyph is negative, so a caller comparing the result with a glyph gets no match off
        // the screen.
        return -1;
    }
    return screen[(y * TUI_SCREEN_W + x) * 2];
}

// Leaves the character alone, which is how a window's shadow darkens the text beneath it without
// erasing it.
void SetCellAttr(int x, int y, int attr) {
    unsigned char *screen = TUI_GetScreenData();
    if (screen == nullptr || x < 0 || x >= TUI_SCREEN_W || y < 0 || y >= TUI_SCREEN_H) {
        return;
    }
    screen[(y * TUI_SCREEN_W + x) * 2 + 1] = static_cast<unsigned char>(attr);
}

// Goes to the start of the next row. On the last row the cursor stays there and the screen moves
// up one row instead, ignoring the clip rectangle.
void NewLine() {
    cursor_x = 0;
    if (cursor_y + 1 <= TUI_SCREEN_H - 1) {
        ++cursor_y;
        return;
    }
    cursor_y = TUI_SCREEN_H - 1;
    unsigned char *screen = TUI_GetScreenData();
    if (screen == nullptr) {
        return;
    }
    constexpr int kRowBytes = TUI_SCREEN_W * 2;
    // The source and target overlap by all but one row, so this must be memmove and not memcpy.
    std::memmove(screen, screen + kRowBytes, kRowBytes * (TUI_SCREEN_H - 1));
    unsigned char *last = screen + kRowBytes * (TUI_SCREEN_H - 1);
    for (int x = 0; x < TUI_SCREEN_W; ++x) {
        last[x * 2] = ' ';
        last[x * 2 + 1] = static_cast<unsigned char>(CurrentAttr());
    }
}

// Draws at the cursor without looking at the clip rectangle. Filling the last column moves to a
// new line at once, so a character in the bottom right cell scrolls the screen.
void PutRaw(int c) {
    SetCell(cursor_x, cursor_y, c, CurrentAttr());
    ++cursor_x;
    if (cursor_x > TUI_SCREEN_W - 1) {
        NewLine();
    }
}

// The cursor control characters of TUI_PutChar; false for anything else.
bool ControlChar(unsigned int c) {
    // Backspace only moves the cursor, stopping at column 0; the character it lands on stays.
    if (c == 8) {
        cursor_x = std::max(cursor_x - 1, 0);
        return true;
    }
    if (c == 10) {
        NewLine();
        return true;
    }
    return false;
}

int BoxPosition(int c, int x, int w) {
    // Left is tested first, so a box one cell wide counts as its left edge.
    if (c == x) {
        return kPosLeft;
    }
    if (c == x + w - 1) {
        return kPosRight;
    }
    return kPosInterior;
}

// Thumb offset of a scroll bar of `length` cells (arrows included).
int ThumbOffset(int length, int position, int range) {
    long long offset = 1;
    if (range > 0) {
        // The ends are arrows, so the thumb has length - 2 cells and moves over length - 3 steps.
        // With length 10 and range 20, position 10 gives 1 + 70 / 20 = 4 and position 20 gives 8,
        // the last cell before the arrow. The wide type keeps the product from overflowing an int.
        offset = 1 + static_cast<long long>(position) * (length - 3) / range;
    }
    // Keeps the thumb off the arrows when the position is outside 0 to range. The inner max is
    // needed for bars shorter than three cells, as std::clamp requires its upper bound not to be
    // below the lower.
    return static_cast<int>(std::clamp<long long>(offset, 1, std::max(length - 2, 1)));
}

// Black on grey: an arrow at each end, the thumb on a shaded track between.
// Cells outside the clip rectangle are skipped.
void DrawScrollbar(int x, int y, bool vertical, int length, int position, int range) {
    tui_saved_colors_t saved;
    TUI_SaveColors(&saved);
    TUI_FGColor(TUI_COLOR_BLACK);
    TUI_BGColor(TUI_COLOR_GREY, 0);
    int thumb = ThumbOffset(length, position, range);
    for (int i = 0; i < length; ++i) {
        int c = vertical ? x : x + i;
        int r = vertical ? y + i : y;
        if (!InsideClip(c, r)) {
            continue;
        }
        int glyph = i == thumb ? TUI_GLYPH_BLOCK : TUI_GLYPH_SHADE;
        // The ends are decided after the thumb, so in a bar of two cells, where the thumb's offset
        // is 1, the arrow still shows.
        if (i == 0) {
            glyph = vertical ? TUI_GLYPH_ARROW_UP : TUI_GLYPH_ARROW_LEFT;
        } else if (i == length - 1) {
            glyph = vertical ? TUI_GLYPH_ARROW_DOWN : TUI_GLYPH_ARROW_RIGHT;
        }
        SetCell(c, r, glyph, CurrentAttr());
    }
    TUI_RestoreColors(&saved);
}

} // namespace

void TUI_GotoXY(int x, int y) {
    cursor_x = x;
    cursor_y = y;
}

void TUI_GetXY(int *x, int *y) {
    if (x != nullptr) {
        *x = cursor_x;
    }
    if (y != nullptr) {
        *y = cursor_y;
    }
}

void TUI_FGColor(int color) {
    fg_color = color;
}

void TUI_BGColor(int color, int blink) {
    // The blink flag is bit 3 here and becomes bit 7 of the attribute. It is added, so the colour
    // itself should be below 8 when blink is set.
    bg_value = color + (blink ? 8 : 0);
}

void TUI_SaveColors(tui_saved_colors_t *save) {
    save->bgcolor = bg_value;
    save->fgcolor = fg_color;
}

void TUI_RestoreColors(const tui_saved_colors_t *save) {
    bg_value = save->bgcolor;
    fg_color = save->fgcolor;
}

// Takes a code page 437 value, not Unicode, and draws it through PutRaw, so it wraps and scrolls
// and is not clipped.
void TUI_PutChar(int c) {
    if (!ControlChar(static_cast<unsigned int>(c))) {
        PutRaw(c);
    }
}

// Sends the bytes undecoded. The cast keeps those above 127 from turning negative. A line break
// follows even for null or empty text.
void TUI_Puts(const char *bytes) {
    for (const char *p = bytes != nullptr ? bytes : ""; *p != '\0'; ++p) {
        TUI_PutChar(static_cast<unsigned char>(*p));
    }
    NewLine();
}

// Draws UTF-8 on one row inside the clip rectangle and does not wrap. The cursor ends after the
// last character as if nothing had been clipped, so a caller can go on drawing from there. A
// broken sequence ends the text.
void TUI_DrawString(const char *text) {
    if (text == nullptr) {
        text = "";
    }
    int x0 = cursor_x;
    int y = cursor_y;
    unsigned int count = 0;
    const clip_rect_t clip = CurrentClip();
    // Fixed for the whole string: the colours never change inside it.
    unsigned char *screen = TUI_GetScreenData();
    const int attr = CurrentAttr();
    if (y >= clip.top && y < clip.bottom) {
        const char *p = text;
        while (*p != '\0') {
            unsigned int c = TUI_UTF8_Decode(&p);
            if (c == 0) {
                break;
            }
            int column = x0 + static_cast<int>(count);
            // Counted before the clip test, so characters hidden at the left still push the rest
            // to their proper columns.
            ++count;
            if (column < clip.left || column >= clip.right) {
                continue;
            }
            // A control character acts from its own column. Whatever it does to the cursor is
            // undone by the next placement, or by the one after the loop.
            TUI_GotoXY(column, y);
            if (!ControlChar(c)) {
                // Written in place: the cursor is placed per character anyway,
                // and wrapping after the last cell would scroll the screen.
                PutCell(screen, column, y, TUI_UnicodeToGlyph(c), attr);
            }
        }
    } else {
        // Outside the clipped rows nothing is drawn, but the length is still needed to place the
        // cursor.
        count = TUI_UTF8_Strlen(text);
    }
    TUI_GotoXY(x0 + static_cast<int>(count), y);
}

// The counterpart of TUI_DrawString for code page 437 bytes: one byte is one column and goes to
// the cell undecoded, with the same clipping and the same final cursor position.
void TUI_DrawCodePageString(const char *bytes) {
    if (bytes == nullptr) {
        bytes = "";
    }
    int x0 = cursor_x;
    int y = cursor_y;
    int count = static_cast<int>(std::strlen(bytes));
    const clip_rect_t clip = CurrentClip();
    if (y >= clip.top && y < clip.bottom) {
        for (int k = 0; k < count; ++k) {
            int column = x0 + k;
            if (column < clip.left || column >= clip.right) {
                continue;
            }
            TUI_GotoXY(column, y);
            unsigned char c = static_cast<unsigned char>(bytes[k]);
            if (!ControlChar(c)) {
                SetCell(column, y, c, CurrentAttr());
            }
        }
    }
    TUI_GotoXY(x0 + count, y);
}

void TUI_InitClipArea() {
    // Does nothing once the stack has an entry, so it can be called before every use.
    if (clip_stack.empty()) {
        clip_stack.push_back({0, TUI_SCREEN_W, 0, TUI_SCREEN_H});
    }
}

// The new area is cut to the one in force, so a nested area can never draw outside its parent: 10
// to 40 pushed inside 20 to 60 gives 20 to 40. Areas that do not meet give one with no cells. Each
// push needs its own pop.
void TUI_PushClipArea(int left, int right, int top, int bottom) {
    const clip_rect_t current = CurrentClip();
    clip_stack.push_back({std::max(left, current.left), std::min(right, current.right),
                          std::max(top, current.top), std::min(bottom, current.bottom)});
}

void TUI_PopClipArea() {
    // The full-screen entry stays, so a pop without a push is ignored.
    if (clip_stack.size() > 1) {
        clip_stack.pop_back();
    }
}

// True when at least one row from top to bottom - 1 is within the area and the area has any width.
// A range ending exactly at clip.top does not count, since bottom is one past the last row.
bool TUI_RowsInClipArea(int top, int bottom) {
    const clip_rect_t &clip = CurrentClip();
    return top < clip.bottom && bottom > clip.top && clip.left < clip.right;
}

// Draws frame and cleared interior first, then the title bar, then the shadow. The shadow lies
// outside the given size, two columns to the right and one row below, so the window touches w + 2
// by h + 1 cells. It only recolours cells, so what is behind the window must already be drawn.
void TUI_DrawWindowFrame(const char *title, int x, int y, int w, int h) {
    tui_saved_colors_t saved;
    TUI_SaveColors(&saved);
    TUI_FGColor(kFrameColor);
    bool has_title = title != nullptr;

    for (int r = y; r < y + h; ++r) {
        int kind = kLineMiddle;
        if (r == y) {
            kind = kLineTop;
        } else if (has_title && r == y + 2) {
            // With a title, row y + 1 holds the title bar and the line under it is y + 2; without
            // one the interior begins at y + 1.
            kind = kLineDivider;
        } else if (r == y + h - 1) {
            kind = kLineBottom;
        }
        const unsigned char *glyphs = kBoxGlyphs[kind];
        if (w >= 1) {
            FillRow(r, x, x + 1, glyphs[kPosLeft], CurrentAttr());
        }
        if (w >= 2) {
            FillRow(r, x + 1, x + w - 1, glyphs[kPosInterior], CurrentAttr());
            FillRow(r, x + w - 1, x + w, glyphs[kPosRight], CurrentAttr());
        }
    }

    if (has_title) {
        TUI_BGColor(TUI_COLOR_GREY, 0);
        TUI_FGColor(TUI_COLOR_BLUE);
        FillRow(y + 1, x + 1, x + w - 1, ' ', CurrentAttr());
        // Centred by characters, not bytes: a title of 6 in a width of 20 starts 7 cells in.
        TUI_GotoXY(x + (w - static_cast<int>(TUI_UTF8_Strlen(title))) / 2, y + 1);
        TUI_DrawString(title);
    }

    // The shadow starts two cells in from the left, as if light came from the upper left. Its last
    // two cells are coloured again by the loop below, to the same value.
    for (int c = x + 2; c <= x + w + 1; ++c) {
        if (InsideClip(c, y + h)) {
            SetCellAttr(c, y + h, kShadowAttr);
        }
    }
    for (int r = y + 1; r <= y + h; ++r) {
        for (int c = x + w; c <= x + w + 1; ++c) {
            if (InsideClip(c, r)) {
                SetCellAttr(c, r, kShadowAttr);
            }
        }
    }
    TUI_RestoreColors(&saved);
}

void TUI_DrawSeparator(int x, int y, int w) {
    tui_saved_colors_t saved;
    TUI_SaveColors(&saved);
    TUI_FGColor(kFrameColor);
    for (int c = x; c < x + w; ++c) {
        if (!InsideClip(c, y)) {
            continue;
        }
        int pos = BoxPosition(c, x, w);
        // Only cells still holding the frame's own middle glyph change: 179 becomes 195 at the
        // left and 180 at the right, and a space becomes 196. Text already on the row stays, so
        // the frame must be drawn first and x and w must match it.
        if (GetCellChar(c, y) == kBoxGlyphs[kLineMiddle][pos]) {
            SetCell(c, y, kBoxGlyphs[kLineDivider][pos], CurrentAttr());
        }
    }
    TUI_RestoreColors(&saved);
}

void TUI_DrawHorizScrollbar(int x, int y, int w, int position, int range) {
    DrawScrollbar(x, y, false, w, position, range);
}

void TUI_DrawVertScrollbar(int x, int y, int h, int position, int range) {
    DrawScrollbar(x, y, true, h, position, range);
}

// Writes one to four bytes without a terminator and returns the place after them, so p needs room
// for four and the caller ends the string. U+00E9 becomes C3 A9. A value above 0x1FFFFF writes
// nothing and returns p unchanged.
char *TUI_UTF8_Encode(char *p, unsigned int c) {
    auto put = [&p](unsigned int byte) { *p++ = static_cast<char>(byte); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else if (c <= 0x1FFFFF) {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return p;
}

// Returns the character and moves the pointer past it. At the end of the text or on a broken
// sequence it returns 0 and leaves the pointer where it was, so a loop must stop or step a byte
// itself. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
unsigned int TUI_UTF8_Decode(const char **ptr) {
    const auto *s = reinterpret_cast<const unsigned char *>(*ptr);
    unsigned int lead = s[0];
    if (lead == 0) {
        // The terminator is not a character: never step past it.
        return 0;
    }
    if (lead < 0x80) {
        *ptr += 1;
        return lead;
    }
    int continuation;
    unsigned int c;
    // The lead byte's high bits tell how many bytes follow, and its remaining bits start the
    // value. A continuation byte in the lead position matches none of the cases and is refused.
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3;
        c = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i <= continuation; ++i) {
        // A terminator here fails the test too, so the read stays in bounds.
        if ((s[i] & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (s[i] & 0x3F);
    }
    if (c == 0) {
        // A long form of zero would read as "no character" yet move on.
        return 0;
    }
    *ptr += continuation + 1;
    return c;
}

// Stops at the first broken sequence, as TUI_DrawString does, so the count agrees with the columns
// that function moves over.
unsigned int TUI_UTF8_Strlen(const char *text) {
    unsigned int count = 0;
    if (text == nullptr) {
        return 0;
    }
    while (*text != '\0' && TUI_UTF8_Decode(&text) != 0) {
        ++count;
    }
    return count;
}

// Stops early at the end of the text or at a broken sequence, so the result never passes the
// terminator. The text must not be null.
const char *TUI_UTF8_SkipChars(const char *text, unsigned int n) {
    for (unsigned int i = 0; i < n && *text != '\0'; ++i) {
        if (TUI_UTF8_Decode(&text) == 0) {
            break;
        }
    }
    return text;
}

int TUI_UnicodeToCP437(unsigned int code_point) {
    if (code_point == 0) {
        return 0;
    }
    if (code_point >= 32 && code_point <= 126) {
        return static_cast<int>(code_point);
    }
    // Starts at 1 because entry 0 stands for no character. Control codes are not found, since
    // glyphs 1 to 31 are listed under their symbols, and give -1. U+2500 is found at 196.
    for (int c = 1; c < 256; ++c) {
        if (kCP437[c] == code_point) {
            return c;
        }
    }
    return -1;
}

// Tries the closest match first: the code page itself, then the letter without its accent, then
// the punctuation look-alikes. So U+00E9 keeps its accent, U+0141 becomes 'L' and U+2014 becomes
// '-'. Anything else shows as an inverted question mark, so each character still fills one cell.
int TUI_UnicodeToGlyph(unsigned int code_point) {
    int glyph = TUI_UnicodeToCP437(code_point);
    if (glyph >= 0) {
        return glyph;
    }
    if (code_point >= kBaseLettersFirst &&
        code_point - kBaseLettersFirst < sizeof(kBaseLetters) - 1) {
        char letter = kBaseLetters[code_point - kBaseLettersFirst];
        if (letter != '*') {
            return static_cast<unsigned char>(letter);
        }
    }
    const look_alike_t *end = std::end(kLookAlikes);
    const look_alike_t *found = std::lower_bound(
        std::begin(kLookAlikes), end, code_point,
        [](const look_alike_t &entry, unsigned int cp) { return entry.code_point < cp; });
    // The search gives the first entry not below the code point, which may be a different one or
    // the end, so both are checked.
    if (found != end && found->code_point == code_point) {
        return static_cast<unsigned char>(found->glyph);
    }
    return TUI_GLYPH_INVERTED_QMARK;
}

unsigned int TUI_CP437ToUnicode(int glyph) {
    if (glyph < 0 || glyph > 255) {
        // Glyph 0 gives 0 as well, so a caller cannot tell it from a value out of range.
        return 0;
    }
    return kCP437[glyph];
}

// The size is that of the whole buffer, and the result is terminated whenever it is not 0: ten
// bytes into a size of 8 leaves seven and the terminator. The cut counts bytes, so it can fall
// inside a UTF-8 character. Source and target must not overlap.
void TUI_StringCopy(char *dest, const char *src, size_t size) {
    if (size == 0) {
        return;
    }
    if (src == nullptr) {
        dest[0] = '\0';
        return;
    }
    size_t length = std::strlen(src);
    if (length > size - 1) {
        length = size - 1;
    }
    std::memcpy(dest, src, length);
    dest[length] = '\0';
}

int TUI_vsnprintf(char *buf, size_t size, const char *format, va_list args) {
    return PLAT_FormatStringV(buf, size, format, args);
}

int TUI_snprintf(char *buf, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int result = TUI_vsnprintf(buf, size, format, args);
    va_end(args);
    return result;
}

namespace {

// Characters of text[begin, end): an invalid byte counts as one, as it takes
// a column wherever the text is shown byte by byte.
size_t CharsIn(const std::string &text, size_t begin, size_t end) {
    size_t count = 0;
    const char *p = text.c_str() + begin;
    const char *stop = text.c_str() + end;
    while (p < stop) {
        const char *before = p;
        // The decoder knows nothing of the end given here, so a sequence reaching past it is taken
        // back and counted byte by byte.
        if (TUI_UTF8_Decode(&p) == 0 || p > stop) {
            p = before + 1;
        }
        ++count;
    }
    return count;
}

// Byte offset after `chars` characters of text from `begin` (within end).
size_t SkipCharsIn(const std::string &text, size_t begin, size_t end, size_t chars) {
    const char *p = text.c_str() + begin;
    const char *stop = text.c_str() + end;
    for (; chars > 0 && p < stop; --chars) {
        const char *before = p;
        // The same rule as in CharsIn. The two must agree, since WrapLine measures words with one
        // and cuts them with the other.
        if (TUI_UTF8_Decode(&p) == 0 || p > stop) {
            p = before + 1;
        }
    }
    return static_cast<size_t>(p - text.c_str());
}

// Where a word too long for a line of `width` breaks: after the last folder
// separator that leaves a fair share on the line, else after `width`
// characters.
size_t WordBreak(const std::string &text, size_t begin, size_t end, size_t width) {
    // The break is never at begin while width is at least 1, so the caller always gets ahead. For
    // "folder/filename" at width 10, the hard break is 10; going back, the slash leaves 7
    // characters, and 7 * 2 >= 10, so the break is after it.
    size_t hard = SkipCharsIn(text, begin, end, width);
    for (size_t i = hard; i > begin; --i) {
        char c = text[i - 1];
        if ((c == '/' || c == '\\') && CharsIn(text, begin, i) * 2 >= width) {
            return i;
        }
    }
    return hard;
}

void WrapLine(const std::string &text, size_t begin, size_t end, size_t width, std::string &out) {
    // A line that fits is copied exactly, inner and trailing spaces included. Only a longer one is
    // rebuilt word by word, with runs of spaces reduced to one.
    if (CharsIn(text, begin, end) <= width) {
        out.append(text, begin, end - begin);
        return;
    }
    // Continuation lines keep the line's indentation, unless that would
    // leave little room for the text.
    size_t indent = 0;
    while (begin + indent < end && text[begin + indent] == ' ') {
        ++indent;
    }
    // At width 10 an indentation of 5 is kept and leaves room for 5, while one of 6 is dropped.
    // The room is thus at least 1 for any width above 0, which the loop splitting long words
    // depends on.
    if (indent * 2 > width) {
        indent = 0;
    }
    const size_t room = width - indent;
    std::string line(indent, ' ');
    size_t line_chars = 0; // after the indentation
    bool flushed = false;
    // Ends the current line and begins the next with the same indentation. The count restarts at 0
    // because it leaves the indentation out.
    auto flush = [&]() {
        flushed = true;
        out += line;
        out += '\n';
        line.assign(indent, ' ');
        line_chars = 0;
    };
    size_t pos = begin + indent;
    while (pos < end) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        size_t word_end = text.find(' ', pos);
        // The search runs through the whole source, so it can find a space in a later line; the
        // word must still end with this one.
        if (word_end == std::string::npos || word_end > end) {
            word_end = end;
        }
        size_t word_chars = CharsIn(text, pos, word_end);
        if (line_chars > 0 && line_chars + 1 + word_chars > room) {
            flush();
        }
        // Each turn puts one full piece on its own line. The last piece, which fits, leaves the
        // loop and is added below like a normal word, so further words can join it.
        while (word_chars > room) {
            // Nothing is cut: the word goes on over the next lines.
            size_t cut = WordBreak(text, pos, word_end, room);
            if (line_chars > 0) {
                flush();
            }
            line.append(text, pos, cut - pos);
            flush();
            pos = cut;
            word_chars = CharsIn(text, pos, word_end);
        }
        if (line_chars > 0) {
            line += ' ';
            ++line_chars;
        }
        line.append(text, pos, word_end - pos);
        line_chars += word_chars;
        pos = word_end;
    }
    // A line of nothing but spaces that is wider than the limit has no words, so it comes out
    // empty.
    if (line_chars > 0) {
        out += line;
    } else if (flushed) {
        out.pop_back(); // the last break ended the text
    }
}

} // namespace

// Wraps each line of the source by itself, so its own breaks and blank lines are kept. Null gives
// empty text, and a width of 0 returns the text unwrapped, as WrapLine needs room for at least one
// character.
std::string TUI_WrapText(const char *text, unsigned int width) {
    std::string source = text != nullptr ? text : "";
    if (width == 0) {
        return source;
    }
    std::string out;
    size_t begin = 0;
    for (;;) {
        size_t end = source.find('\n', begin);
        WrapLine(source, begin, end == std::string::npos ? source.size() : end, width, out);
        if (end == std::string::npos) {
            return out;
        }
        // Written only between lines. A text ending in a break keeps it, because one more, empty
        // line is then wrapped before the return.
        out += '\n';
        begin = end + 1;
    }
}
