// Drawing into the cell buffer, clipping, shapes, UTF-8 and code page 437.
#include "harness/tui_harness.h"

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_screen.h"

#include <cstring>

namespace {

// Draws straight into the cell buffer and checks the cells, colours and cursor that result,
// without running the main loop. The fixture starts the toolkit for each test with grey on black
// and the cursor at (0, 0), then undoes leftover clipping before shutting it down. Colours, cursor
// and clip rectangles are toolkit state that successive drawing calls share, so the order of calls
// within a test matters. The UTF-8, code page and bounded string tests at the end call plain
// conversion functions and do without the fixture.
class DrawTest : public TuiHarnessTest {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        TUI_FGColor(TUI_COLOR_GREY);
        TUI_BGColor(TUI_COLOR_BLACK, 0);
        TUI_GotoXY(0, 0);
    }
    void TearDown() override {
        // Leave only the base clip rectangle behind.
        for (int i = 0; i < 8; ++i) {
            // Popping never removes the base rectangle, so the count only has to reach the deepest
            // nesting a test can leave behind; the tests here push at most two.
            TUI_PopClipArea();
        }
        TuiHarnessTest::TearDown();
    }

    // Fills a row span with text as raw cells, for shapes that react to what
    // the screen already holds.
    static void Fill(int x, int y, const char *text) {
        TUI_GotoXY(x, y);
        // The text is UTF-8 and goes through the normal drawing call, so the current colours and
        // clip rectangle apply to it.
        TUI_DrawString(text);
    }
};

TEST_F(DrawTest, StringClipsAtScreenEdgeAndCursorCountsAllCharacters) {
    TUI_GotoXY(78, 3);
    // The literal is split because a hex escape takes every hex digit that follows: "\xA9b" would
    // be read as one escape.
    TUI_DrawString("a\xC3\xA9"
                   "b");
    EXPECT_EQ(TH_Cell(78, 3).glyph, 'a');
    EXPECT_EQ(TH_Cell(79, 3).glyph, 130); // é
    EXPECT_EQ(TH_Cell(0, 4).glyph, 0) << "b must be dropped, not wrapped";
    int x = 0;
    int y = 0;
    TUI_GetXY(&x, &y);
    // 78 plus three characters is 81: the dropped b still moves the cursor, and the cursor may
    // stand beyond the last column.
    EXPECT_EQ(x, 81);
    EXPECT_EQ(y, 3);
}

TEST_F(DrawTest, StringSubstitutesCharactersWithoutGlyph) {
    TUI_GotoXY(0, 0);
    // The three bytes are one character, so its substitute takes one column and the y lands in
    // column 2.
    TUI_DrawString("x\xE4\xB8\xAD"
                   "y"); // U+4E2D
    EXPECT_EQ(TH_Cell(0, 0).glyph, 'x');
    EXPECT_EQ(TH_Cell(1, 0).glyph, TUI_GLYPH_INVERTED_QMARK);
    EXPECT_EQ(TH_Cell(2, 0).glyph, 'y');
}

// Typographic punctuation and accented letters the code page lacks come
// from messages and file names every day; each shows as its look-alike.
TEST_F(DrawTest, StringDrawsLookAlikesForCharactersTheCodePageLacks) {
    // Each pair is the text drawn and the text read back. A look-alike is one cell wide, so an
    // ellipsis becomes a single dot. The no-break space stays itself because the code page has a
    // glyph for it, while the thin space turns into a plain space.
    const std::pair<const char *, const char *> cases[] = {
        {"\u201CDoom\u201D \u2018II\u2019 \u201Ebad\u201F it\u2019s", "\"Doom\" 'II' \"bad\" it's"},
        {"E1\u2013M2 \u2014 Map\u2012x \u2212 1", "E1-M2 - Map-x - 1"},
        {"Loading\u2026 \u2039a\u203A", "Loading. <a>"},
        {"\u00C3\u00D5\u00E3\u00F5 \u00CA\u00C8 \u00D8\u00F8 \u00DD\u00FD", "AOao EE Oo Yy"},
        {"\u0141\u00F3d\u017A \u0160koda \u010Capek \u0130stanbul \u0111",
         "Lódz Skoda Capek Istanbul d"},
        {"a\u2009b\u00A0c", "a b\u00A0c"},
        // What the code page has stays itself; what has no look-alike is ¿.
        {"\u00E9\u00FC\u00C7 \u4E2D \u0152", "\u00E9\u00FC\u00C7 \u00BF \u00BF"},
    };
    for (const auto &[text, shown] : cases) {
        // The row check covers the whole row, so the tail of a longer earlier case would make a
        // shorter one fail.
        TH_ClearScreen();
        TUI_GotoXY(0, 0);
        TUI_DrawString(text);
        EXPECT_TRUE(TH_RowEquals(0, shown)) << text;
        int x = 0;
        TUI_GetXY(&x, nullptr);
        EXPECT_EQ(x, static_cast<int>(TUI_UTF8_Strlen(text)))
            << "one column per character: " << text;
    }
}

TEST_F(DrawTest, StringStopsAtInvalidSequence) {
    TUI_GotoXY(0, 0);
    // 0xFF cannot occur in UTF-8. Drawing ends there for good: the valid "cd" after it is not
    // drawn and does not move the cursor.
    TUI_DrawString("ab\xFF"
                   "cd");
    EXPECT_TRUE(TH_RowEquals(0, "ab"));
    int x = 0;
    TUI_GetXY(&x, nullptr);
    EXPECT_EQ(x, 2);
}

TEST_F(DrawTest, StringWritesCurrentColours) {
    TUI_FGColor(TUI_COLOR_YELLOW);
    TUI_BGColor(TUI_COLOR_BLUE, 1);
    TUI_GotoXY(5, 5);
    TUI_DrawString("hi");
    EXPECT_TRUE(TH_ColorsAt(5, 5, 2, TUI_COLOR_YELLOW, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_Cell(5, 5).blink);
    // The byte after the glyph is the attribute: blink 0x80, blue 1 << 4 and yellow 14 add up to
    // 0x9E.
    EXPECT_EQ(TUI_GetScreenData()[(5 * 80 + 5) * 2 + 1], 0x9E);
}

TEST_F(DrawTest, NestedClipRectanglesIntersect) {
    // The arguments are left, right, top and bottom, with right and bottom exclusive: columns
    // 10-19, rows 5-6.
    TUI_PushClipArea(10, 20, 5, 7);
    TUI_PushClipArea(15, 40, 0, 25); // intersection: columns 15-19, rows 5-6
    // Text starting at column 12 loses a, b and c before column 15 and everything after h in
    // column 19. Row 7 below is the first row past the bottom, so nothing of it shows.
    Fill(12, 5, "abcdefghijk");
    Fill(12, 7, "abcdefghijk");
    EXPECT_TRUE(TH_RowEquals(5, std::string(15, ' ') + "defgh"));
    EXPECT_TRUE(TH_RowEquals(7, ""));
    int x = 0;
    TUI_GetXY(&x, nullptr);
    EXPECT_EQ(x, 23) << "the cursor moves past clipped text too";

    TUI_PopClipArea();
    // With the inner rectangle gone, columns 12-19 are open again and take eight letters, a to h.
    Fill(12, 6, "abcdefghijk");
    EXPECT_TRUE(TH_RowEquals(6, std::string(12, ' ') + "abcdefgh"));
    TUI_PopClipArea();
    TUI_PopClipArea(); // the base rectangle stays
    Fill(0, 8, "full");
    EXPECT_TRUE(TH_RowEquals(8, "full"));
}

TEST_F(DrawTest, CodePageStringWritesRawBytesClipped) {
    TUI_PushClipArea(0, 3, 0, 25);
    TUI_GotoXY(0, 2);
    // These bytes are code page glyphs, not UTF-8. The clip rectangle ends before column 3, so the
    // fourth glyph is dropped, yet the cursor still counts it and ends at 4.
    TUI_DrawCodePageString("\xC9\xCD\xBB\xB0");
    EXPECT_TRUE(TH_RowEquals(2, "╔═╗"));
    int x = 0;
    TUI_GetXY(&x, nullptr);
    EXPECT_EQ(x, 4);
}

TEST_F(DrawTest, PutCharWrapsControlsAndScrolls) {
    // Unlike TUI_DrawString, which clips at the edge, TUI_PutChar carries on in column 0 of the
    // next row.
    TUI_GotoXY(79, 0);
    TUI_PutChar('A');
    TUI_PutChar('B');
    EXPECT_EQ(TH_Cell(79, 0).glyph, 'A');
    EXPECT_EQ(TH_Cell(0, 1).glyph, 'B');

    TUI_GotoXY(0, 2);
    // 8 is backspace and 10 is new line; the new line also returns to column 0.
    TUI_PutChar(8);
    int x = -1;
    int y = -1;
    TUI_GetXY(&x, &y);
    EXPECT_EQ(x, 0) << "backspace stops at column 0";
    TUI_PutChar(10);
    TUI_GetXY(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 3);

    // A new line on the last row scrolls everything up one row.
    TUI_GotoXY(0, 1);
    TUI_DrawString("second row");
    TUI_BGColor(TUI_COLOR_RED, 0);
    TUI_GotoXY(0, 24);
    // TUI_Puts ends with a new line, which scrolls here: "second row" goes from row 1 to 0 and
    // "bottom" from 24 to 23. The freed row takes the colours current at that moment, grey on the
    // red set just above.
    TUI_Puts("bottom");
    EXPECT_TRUE(TH_RowEquals(0, "second row"));
    EXPECT_TRUE(TH_RowEquals(23, "bottom"));
    EXPECT_TRUE(TH_RowEquals(24, ""));
    EXPECT_TRUE(TH_ColorsAt(0, 24, 80, TUI_COLOR_GREY, TUI_COLOR_RED));
    // The freed row holds real space glyphs. TH_RowEquals cannot show that, since it reads glyph 0
    // as a space too.
    EXPECT_EQ(TH_Cell(40, 24).glyph, ' ');
}

// Clipped drawing into the bottom-right cell must not scroll the screen the
// way TUI_PutChar's wrap does.
TEST_F(DrawTest, DrawingTheLastCellDoesNotScroll) {
    Fill(0, 0, "top row");
    TUI_GotoXY(70, 24);
    // Ten characters from column 70 end exactly in the last cell, (79, 24), where a wrap would
    // scroll "top row" away.
    TUI_DrawString("bottom end");
    TUI_GotoXY(0, 24);
    TUI_DrawCodePageString("\xB1\xB1");
    TUI_GotoXY(79, 23);
    TUI_DrawCodePageString("\xDB");
    EXPECT_TRUE(TH_RowEquals(0, "top row"));
    EXPECT_TRUE(TH_RowEquals(23, std::string(79, ' ') + "█"));
    EXPECT_TRUE(TH_RowEquals(24, "▒▒" + std::string(68, ' ') + "bottom end"));
    int x = 0;
    int y = 0;
    TUI_GetXY(&x, &y);
    // After the glyph in column 79 the cursor stays on row 23 at column 80 and does not wrap to
    // row 24.
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 23);
}

TEST_F(DrawTest, StrayCursorNeverWritesOutsideTheBuffer) {
    TUI_GotoXY(-3, -2);
    TUI_PutChar('x');
    TUI_GotoXY(200, 400);
    TUI_PutChar('y');
    TUI_GotoXY(0, 30);
    // The new line TUI_Puts adds is tried here from a row that is already below the screen.
    TUI_Puts("z");
    for (int y = 0; y < TUI_SCREEN_H; ++y) {
        EXPECT_TRUE(TH_RowEquals(y, "")) << y;
    }
}

TEST_F(DrawTest, WindowFrameWithTitleAndShadow) {
    TUI_BGColor(TUI_COLOR_BLUE, 0);
    for (int y = 0; y < 8; ++y) {
        // The dots give the shadow something to fall on: it must change their colours and keep the
        // characters.
        Fill(0, y, "................");
    }
    TUI_GotoXY(0, 0);
    // The frame covers columns 2-11 and rows 1-4. A title takes row 2 and a separator row 3, so a
    // height of 4 leaves no row for content.
    TUI_DrawWindowFrame("Hi", 2, 1, 10, 4);
    EXPECT_TRUE(TH_RectEquals(0, 0, 16, 7,
                              {
                                  "................",
                                  "..┌────────┐....",
                                  "..│   Hi   │....",
                                  "..├────────┤....",
                                  "..└────────┘....",
                                  "................",
                                  "................",
                              }));
    EXPECT_TRUE(TH_ColorsAt(2, 1, 10, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(3, 2, 8, TUI_COLOR_BLUE, TUI_COLOR_GREY));
    // Shadow: row y + h from x + 2 to x + w + 1, columns x + w, x + w + 1 of
    // rows y + 1 to y + h; characters kept.
    EXPECT_TRUE(TH_ColorsAt(4, 5, 10, TUI_COLOR_DARK_GREY, TUI_COLOR_BLACK));
    EXPECT_TRUE(TH_RectColors(12, 2, 2, 4, TUI_COLOR_DARK_GREY, TUI_COLOR_BLACK));
    // These three spots lie just outside the shadow, left of its bottom row, above its right
    // columns and to the right of them, and must keep the colours Fill gave them.
    EXPECT_TRUE(TH_ColorsAt(3, 5, 1, TUI_COLOR_GREY, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(12, 1, 2, TUI_COLOR_GREY, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(14, 2, 1, TUI_COLOR_GREY, TUI_COLOR_BLUE));
    // Colours are restored.
    tui_saved_colors_t colors;
    TUI_SaveColors(&colors);
    EXPECT_EQ(colors.fgcolor, TUI_COLOR_GREY);
    EXPECT_EQ(colors.bgcolor, TUI_COLOR_BLUE);
}

TEST_F(DrawTest, WindowFrameWithoutTitleClipped) {
    TUI_PushClipArea(0, 80, 0, 3);
    // Without a title there is no title row or separator. The bottom edge would be on row 3, the
    // first row the clip rectangle shuts out.
    TUI_DrawWindowFrame(nullptr, 0, 0, 5, 4);
    EXPECT_TRUE(TH_RectEquals(0, 0, 7, 5, {"┌───┐", "│   │", "│   │", "", ""}));
}

TEST_F(DrawTest, SeparatorReplacesOnlyFrameLinesAndSpaces) {
    // A vertical line becomes a tee at either end and spaces become the horizontal line, while
    // letters stay. The corners in the second row are kept as they are.
    Fill(0, 0, "│ abc   │");
    Fill(0, 1, "┌ x  ┐");
    TUI_DrawSeparator(0, 0, 9);
    TUI_DrawSeparator(0, 1, 6);
    EXPECT_TRUE(TH_RowEquals(0, "├─abc───┤"));
    EXPECT_TRUE(TH_RowEquals(1, "┌─x──┐"));
    EXPECT_TRUE(TH_ColorsAt(0, 0, 2, TUI_COLOR_BRIGHT_CYAN, -1));
    EXPECT_TRUE(TH_ColorsAt(2, 0, 3, TUI_COLOR_GREY, -1)) << "text keeps its colours";
}

// The expected text is the horizontal bar; the test derives the vertical one from it by swapping
// the arrows.
struct scrollbar_case_t {
    int length, position, range;
    const char *expected;
};

TEST_F(DrawTest, ScrollbarThumbPositions) {
    // The thumb's cell is 1 + position * (length - 3) / range in whole numbers, kept within 1 to
    // length - 2. For length 10, position 10 of 10 gives 1 + 70 / 10 = 8, the last cell before the
    // arrow. A range of 0 puts the thumb in cell 1.
    const scrollbar_case_t cases[] = {
        {10, 5, 10, "←▒▒▒█▒▒▒▒→"}, // 1 + 5 * 7 / 10 = 4
        {10, 0, 10, "←█▒▒▒▒▒▒▒→"},  {10, 10, 10, "←▒▒▒▒▒▒▒█→"},
        {10, 99, 10, "←▒▒▒▒▒▒▒█→"},                    // limited to the last track cell
        {10, 3, 0, "←█▒▒▒▒▒▒▒→"},                      // no range
        {10, -4, 10, "←█▒▒▒▒▒▒▒→"}, {4, 2, 2, "←▒█→"}, // 1 + 2 * 1 / 2 = 2
        {4, 1, 2, "←█▒→"},                             // 1 + 1 * 1 / 2 = 1
    };
    for (const scrollbar_case_t &c : cases) {
        TH_ClearScreen();
        TUI_DrawHorizScrollbar(3, 2, c.length, c.position, c.range);
        EXPECT_TRUE(TH_TextAt(3, 2, c.expected))
            << "length " << c.length << " position " << c.position << " range " << c.range;
        EXPECT_TRUE(TH_ColorsAt(3, 2, c.length, TUI_COLOR_BLACK, TUI_COLOR_GREY));

        TH_ClearScreen();
        TUI_DrawVertScrollbar(1, 3, c.length, c.position, c.range);
        std::string column;
        for (int r = 0; r < c.length; ++r) {
            column += TH_Cell(1, 3 + r).text();
        }
        std::string expected = c.expected;
        // Same thumb, vertical arrows.
        expected.replace(0, std::strlen("←"), "↑");
        // An arrow takes several bytes in UTF-8, so the last one is found by its byte length from
        // the end, not by one character.
        expected.replace(expected.size() - std::strlen("→"), std::strlen("→"), "↓");
        EXPECT_EQ(column, expected) << "vertical, length " << c.length << " position " << c.position
                                    << " range " << c.range;
    }
}

TEST_F(DrawTest, ScrollbarsRespectClipping) {
    // Columns 0-5 and rows 0-3 stay open. The first horizontal and the first vertical bar are cut
    // off at that edge; the bar on row 5 and the one in column 9 are wholly outside.
    TUI_PushClipArea(0, 6, 0, 4);
    TUI_DrawHorizScrollbar(2, 1, 10, 0, 10);
    TUI_DrawHorizScrollbar(2, 5, 10, 0, 10);
    TUI_DrawVertScrollbar(1, 0, 8, 0, 8);
    TUI_DrawVertScrollbar(9, 0, 8, 0, 8);
    EXPECT_TRUE(TH_RectEquals(0, 0, 12, 6, {" ↑", " █←█▒▒", " ▒", " ▒", "", ""}));
}

// An advance of 0 means the decoder did not move the pointer. Invalid input and the end of the
// text both give code point 0 with no advance, so a caller tells them apart by the byte the
// pointer is still at.
struct decode_case_t {
    const char *bytes;
    unsigned int code_point;
    int advance;
};

TEST(UTF8Test, Decode) {
    // A long form is refused when it would decode to 0, the value that reports failure. "\xC1\x81"
    // is accepted as (1 << 6) + 1 = 0x41.
    const decode_case_t cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xE2\x82", 0, 0}, // truncated three-byte sequence
        {"\xC3", 0, 0},
        {"\xC3"
         "A",
         0, 0},
        {"\x80", 0, 0}, // stray continuation byte
        {"\xF8\x80\x80\x80\x80", 0, 0},
        {"\xFF", 0, 0},
        {"\xC0\x80", 0, 0}, // long forms of NUL count as invalid
        {"\xE0\x80\x80", 0, 0},
        {"\xF0\x80\x80\x80", 0, 0},
        {"\xC1\x81", 0x41, 2}, // other long forms are accepted
        {"", 0, 0},
    };
    for (const decode_case_t &c : cases) {
        const char *p = c.bytes;
        EXPECT_EQ(TUI_UTF8_Decode(&p), c.code_point) << testing::PrintToString(c.bytes);
        EXPECT_EQ(p - c.bytes, c.advance) << testing::PrintToString(c.bytes);
    }
}

TEST(UTF8Test, EncodeRoundTripsAndStopsAbove21Bits) {
    // These are the edges of each encoded length: 7, 11, 16 and 21 bits. The last value is above
    // Unicode's limit of 0x10FFFF and is still encoded, in four bytes.
    const unsigned int code_points[] = {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x1FFFFF};
    const int lengths[] = {1, 1, 2, 2, 3, 3, 4, 4};
    for (size_t i = 0; i < std::size(code_points); ++i) {
        char buffer[8] = {};
        char *end = TUI_UTF8_Encode(buffer, code_points[i]);
        EXPECT_EQ(end - buffer, lengths[i]) << std::hex << code_points[i];
        const char *p = buffer;
        EXPECT_EQ(TUI_UTF8_Decode(&p), code_points[i]);
    }
    char buffer[8] = {};
    // Getting the start of the buffer back means a length of zero, which is how a value that does
    // not fit is reported.
    EXPECT_EQ(TUI_UTF8_Encode(buffer, 0x200000), buffer);
}

TEST(UTF8Test, LengthAndSkipStopAtInvalidSequence) {
    EXPECT_EQ(TUI_UTF8_Strlen("a\xC3\xA9\xE2\x82\xAC"), 3u);
    EXPECT_EQ(TUI_UTF8_Strlen(""), 0u);
    EXPECT_EQ(TUI_UTF8_Strlen("ab\xFF"
                              "cd"),
              2u);
    const char *text = "a\xC3\xA9z";
    // The text is 1 + 2 + 1 bytes, so two characters end at offset 3. Asking for ten stops at the
    // terminator, offset 4, and the cut-off sequence below stops the skip at offset 2.
    EXPECT_EQ(TUI_UTF8_SkipChars(text, 2), text + 3);
    EXPECT_EQ(TUI_UTF8_SkipChars(text, 10), text + 4);
    const char *bad = "ab\xE2\x82";
    EXPECT_EQ(TUI_UTF8_SkipChars(bad, 4), bad + 2);
}

TEST(CodePage437Test, LookupBothWays) {
    // -1 means no glyph. Control codes 10 and 0x7F get it although glyphs with those numbers
    // exist, because those glyphs show other characters; 0x2302 is the one that gives 127.
    const std::pair<unsigned int, int> cases[] = {
        {0, 0},        {'A', 65},     {' ', 32},     {0x263A, 1},   {0x2022, 7},
        {0x25BC, 31},  {0x2302, 127}, {0xE9, 130},   {0xBF, 168},   {0xAB, 174},
        {0x2592, 177}, {0x2502, 179}, {0x2500, 196}, {0x2588, 219}, {0x2261, 240},
        {0xA0, 255},   {0x7F, -1},    {0x4E2D, -1},  {10, -1},
    };
    for (const auto &[code_point, glyph] : cases) {
        EXPECT_EQ(TUI_UnicodeToCP437(code_point), glyph) << std::hex << "U+" << code_point;
    }
    // Every glyph shows a distinct character, so the lookup inverts the table.
    for (int glyph = 1; glyph < 256; ++glyph) {
        EXPECT_EQ(TUI_UnicodeToCP437(TUI_CP437ToUnicode(glyph)), glyph) << glyph;
    }
}

TEST(BoundedStringTest, CopyAndFormat) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    TUI_StringCopy(buffer, "hello", 0);
    EXPECT_EQ(buffer[0], 'x') << "size 0 writes nothing";
    // The size includes the terminator, so 6 keeps five characters.
    TUI_StringCopy(buffer, "hello world", 6);
    EXPECT_STREQ(buffer, "hello");
    TUI_StringCopy(buffer, "hi", 8);
    EXPECT_STREQ(buffer, "hi");

    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(TUI_snprintf(buffer, 0, "%d", 12345), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(TUI_snprintf(buffer, 8, "%d", 42), 2);
    EXPECT_STREQ(buffer, "42");
    // The result is the number of characters stored, unlike the standard snprintf, which would
    // return 8 for "value 42". With size 4 there is room for three and the terminator; with size
    // 1, below, just the terminator is written.
    EXPECT_EQ(TUI_snprintf(buffer, 4, "value %d", 42), 3);
    EXPECT_STREQ(buffer, "val");
    EXPECT_EQ(TUI_snprintf(buffer, 1, "abc"), 0);
    EXPECT_STREQ(buffer, "");
}

} // namespace
