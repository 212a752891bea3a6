// Tallowmere drawing layer: the text cursor and current colours, characters
// and strings (UTF-8 converted to code page 437 glyphs, or raw glyph bytes),
// the clip rectangle stack, window frames, dividing lines and scroll bars,
// plus the UTF-8 routines, the code page 437 table and bounded string helpers
// the whole toolkit uses.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/platform_format.h"

#define TUI_PRINTF_FORMAT QV_PRINTF

// The 16 palette colours; backgrounds use 0-7.
enum : int {
    TUI_COLOR_BLACK = 0,
    TUI_COLOR_BLUE = 1,
    TUI_COLOR_GREEN = 2,
    TUI_COLOR_CYAN = 3,
    TUI_COLOR_RED = 4,
    TUI_COLOR_MAGENTA = 5,
    TUI_COLOR_BROWN = 6,
    TUI_COLOR_GREY = 7,
    TUI_COLOR_DARK_GREY = 8,
    TUI_COLOR_BRIGHT_BLUE = 9,
    TUI_COLOR_BRIGHT_GREEN = 10,
    TUI_COLOR_BRIGHT_CYAN = 11,
    TUI_COLOR_BRIGHT_RED = 12,
    TUI_COLOR_BRIGHT_MAGENTA = 13,
    TUI_COLOR_YELLOW = 14,
    TUI_COLOR_WHITE = 15,
};

// Glyph numbers the toolkit draws with.
enum : int {
    TUI_GLYPH_BULLET = 7, // check and radio marker
    TUI_GLYPH_ARROW_UP = 24,
    TUI_GLYPH_ARROW_DOWN = 25,
    TUI_GLYPH_ARROW_RIGHT = 26,
    TUI_GLYPH_ARROW_LEFT = 27,
    TUI_GLYPH_INVERTED_QMARK = 168,  // substitute for characters without a glyph
    TUI_GLYPH_GUILLEMET = 174,       // text box overflow mark
    TUI_GLYPH_GUILLEMET_RIGHT = 175, // ... and on the right of an edit
    TUI_GLYPH_SHADE = 177,           // desktop background, scroll bar track
    TUI_GLYPH_BLOCK = 219,           // scroll bar thumb
    TUI_GLYPH_TRIPLE_BAR = 240,      // file selector mark
};

// Background value and foreground as saved by TUI_SaveColors.
struct tui_saved_colors_t {
    int bgcolor; // colour 0-7, plus 8 when blinking
    int fgcolor; // colour 0-15
};

// Cursor and colours.
void TUI_GotoXY(int x, int y);
void TUI_GetXY(int *x, int *y);
void TUI_FGColor(int color);
void TUI_BGColor(int color, int blink);
void TUI_SaveColors(tui_saved_colors_t *save);
void TUI_RestoreColors(const tui_saved_colors_t *save);

// 8 moves left (not below 0), 10 starts a new line, anything else is written
// raw at the cursor; past column 79 wraps, past row 24 scrolls. Not clipped.
void TUI_PutChar(int c);
// Each byte as TUI_PutChar, then a new line. Not clipped.
void TUI_Puts(const char *bytes);
// Clipped drawing of UTF-8 text; the cursor ends after the text's characters.
void TUI_DrawString(const char *text);
// Clipped drawing of raw code page 437 bytes.
void TUI_DrawCodePageString(const char *bytes);

// Clip rectangles: right and bottom exclusive.
void TUI_InitClipArea();
void TUI_PushClipArea(int left, int right, int top, int bottom);
void TUI_PopClipArea();
// Whether any of rows [top, bottom) lies in the current clip area.
bool TUI_RowsInClipArea(int top, int bottom);

// Shapes.
void TUI_DrawWindowFrame(const char *title, int x, int y, int w, int h);
void TUI_DrawSeparator(int x, int y, int w);
void TUI_DrawHorizScrollbar(int x, int y, int w, int position, int range);
void TUI_DrawVertScrollbar(int x, int y, int h, int position, int range);

// UTF-8. Encode writes at most 4 bytes (nothing above 21 bits) and returns
// the position after them. Decode returns the code point and advances, or
// returns 0 without advancing on an invalid sequence.
char *TUI_UTF8_Encode(char *p, unsigned int code_point);
unsigned int TUI_UTF8_Decode(const char **ptr);
unsigned int TUI_UTF8_Strlen(const char *text);
const char *TUI_UTF8_SkipChars(const char *text, unsigned int n);

// Code page 437: glyph number of a code point (-1 when none), and the code
// point a glyph shows (0 for glyph 0).
int TUI_UnicodeToCP437(unsigned int code_point);
unsigned int TUI_CP437ToUnicode(int glyph);
// The glyph TUI_DrawString shows for a code point: its code page 437 glyph,
// else a close look-alike (typographic quotes and dashes as ASCII ones, a
// letter whose accent the code page lacks as the bare letter), else
// TUI_GLYPH_INVERTED_QMARK.
int TUI_UnicodeToGlyph(unsigned int code_point);

// The text with every line longer than `width` characters broken at spaces
// into lines of at most `width`; continuation lines keep the line's
// indentation. A word longer than a line (a path) goes on over the next
// lines, broken after a folder separator where one fits. Nothing is dropped
// but the spaces at the breaks. Width 0 leaves the text as it is.
std::string TUI_WrapText(const char *text, unsigned int width);

// Bounded copy and formatting: with size 0 nothing is written; otherwise the
// result is always terminated. The formatting is PLAT_FormatString's.
void TUI_StringCopy(char *dest, const char *src, size_t size);
int TUI_snprintf(char *buf, size_t size, const char *format, ...) TUI_PRINTF_FORMAT(3, 4);
int TUI_vsnprintf(char *buf, size_t size, const char *format, va_list args);
