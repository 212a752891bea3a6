// Checks on the generated glyph bitmaps: the box-drawing, block and shade
// glyphs must reach the cell borders and line up with their neighbours, or
// frames and tables show gaps on screen.

#include "tallowmere/tui_font_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FontCase {
    const char *name;
    const unsigned char *data;
    int w;
    int h;
};

const FontCase kFonts[] = {
    {"small", tui_font_small_data, 4, 8},
    {"normal", tui_font_normal_data, 8, 16},
    {"large", tui_font_large_data, 16, 32},
};

bool Pixel(const FontCase &f, int c, int x, int y) {
    int bit = c * f.w * f.h + y * f.w + x;
    return (f.data[bit / 8] >> (bit % 8)) & 1;
}

int CountSet(const FontCase &f, int c) {
    int n = 0;
    for (int y = 0; y < f.h; y++) {
        for (int x = 0; x < f.w; x++) {
            n += Pixel(f, c, x, y);
        }
    }
    return n;
}

// The pixels of one border of a glyph as a string of '#' and '.'.
enum Side { kUp, kDown, kLeft, kRight };

std::string Border(const FontCase &f, int c, Side side) {
    std::string s;
    bool horizontal = side == kUp || side == kDown;
    int n = horizontal ? f.w : f.h;
    for (int i = 0; i < n; i++) {
        int x = horizontal ? i : (side == kLeft ? 0 : f.w - 1);
        int y = horizontal ? (side == kUp ? 0 : f.h - 1) : i;
        s += Pixel(f, c, x, y) ? '#' : '.';
    }
    return s;
}

// Code page 437 box-drawing characters and their arms: up, down, left,
// right; 0 none, 1 single line, 2 double line.
struct BoxCase {
    int code;
    const char *arms;
};

const BoxCase kBoxes[] = {
    {0xB3, "1100"}, {0xB4, "1110"}, {0xB5, "1120"}, {0xB6, "2210"}, {0xB7, "0210"}, {0xB8, "0120"},
    {0xB9, "2220"}, {0xBA, "2200"}, {0xBB, "0220"}, {0xBC, "2020"}, {0xBD, "2010"}, {0xBE, "1020"},
    {0xBF, "0110"}, {0xC0, "1001"}, {0xC1, "1011"}, {0xC2, "0111"}, {0xC3, "1101"}, {0xC4, "0011"},
    {0xC5, "1111"}, {0xC6, "1102"}, {0xC7, "2201"}, {0xC8, "2002"}, {0xC9, "0202"}, {0xCA, "2022"},
    {0xCB, "0222"}, {0xCC, "2202"}, {0xCD, "0022"}, {0xCE, "2222"}, {0xCF, "1022"}, {0xD0, "2011"},
    {0xD1, "0122"}, {0xD2, "0211"}, {0xD3, "2001"}, {0xD4, "1002"}, {0xD5, "0102"}, {0xD6, "0201"},
    {0xD7, "2211"}, {0xD8, "1122"}, {0xD9, "1010"}, {0xDA, "0101"},
};

TEST(FontData, BlankAndFullGlyphs) {
    for (const FontCase &f : kFonts) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(CountSet(f, 0x00), 0);
        EXPECT_EQ(CountSet(f, 0x20), 0);
        EXPECT_EQ(CountSet(f, 0xFF), 0); // no-break space
        EXPECT_EQ(CountSet(f, 0xDB), f.w * f.h);
    }
}

TEST(FontData, HalfBlocksCoverExactlyTheirHalf) {
    struct Half {
        int code;
        const char *what;
        bool (*inside)(int x, int y, int w, int h);
    };
    const Half halves[] = {
        {0xDF, "upper", [](int, int y, int, int h) { return y < h / 2; }},
        {0xDC, "lower", [](int, int y, int, int h) { return y >= h / 2; }},
        {0xDD, "left", [](int x, int, int w, int) { return x < w / 2; }},
        {0xDE, "right", [](int x, int, int w, int) { return x >= w / 2; }},
    };
    for (const FontCase &f : kFonts) {
        for (const Half &half : halves) {
            SCOPED_TRACE(std::string(f.name) + " " + half.what + " half block");
            int wrong = 0;
            for (int y = 0; y < f.h; y++) {
                for (int x = 0; x < f.w; x++) {
                    wrong += Pixel(f, half.code, x, y) != half.inside(x, y, f.w, f.h);
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Each arm touches its border with one (single) or two (double) lines and
// the borders without an arm stay clear; and every glyph with, say, a single
// right arm has the same right border as every glyph's single left arm, so
// any two box glyphs that should join do join, in all combinations. The
// 4-pixel small font has no room for a double vertical line clear of the
// borders: it runs along the left column, which that check then skips.
TEST(FontData, BoxDrawingReachesTheBordersAndJoins) {
    const Side opposite[] = {kDown, kUp, kRight, kLeft};
    for (const FontCase &f : kFonts) {
        std::string profile[4][3]; // [side][weight], first glyph seen
        for (const BoxCase &box : kBoxes) {
            for (int side = 0; side < 4; side++) {
                int weight = box.arms[side] - '0';
                bool double_vertical = box.arms[kUp] == '2' || box.arms[kDown] == '2';
                if (f.w < 8 && side == kLeft && double_vertical) {
                    continue;
                }
                std::string border = Border(f, box.code, static_cast<Side>(side));
                SCOPED_TRACE(std::string(f.name) + " glyph " + std::to_string(box.code) + " side " +
                             std::to_string(side) + ": " + border);
                int lines = 0;
                for (size_t i = 0; i < border.size(); i++) {
                    lines += border[i] == '#' && (i == 0 || border[i - 1] == '.');
                }
                EXPECT_EQ(lines, weight);
                if (weight == 0) {
                    continue;
                }
                std::string &expected = profile[side][weight];
                if (expected.empty()) {
                    expected = border;
                }
                EXPECT_EQ(border, expected);
                const std::string &facing = profile[opposite[side]][weight];
                if (!facing.empty()) {
                    EXPECT_EQ(border, facing) << "does not meet its neighbour";
                }
            }
        }
    }
}

// Shades must tile: the dot pattern repeats across cell borders, so a row of
// shade cells shows no seams.
TEST(FontData, ShadesTileWithTheirDensity) {
    const struct {
        int code;
        int quarters;
    } shades[] = {{0xB0, 1}, {0xB1, 2}, {0xB2, 3}};
    for (const FontCase &f : kFonts) {
        for (const auto &shade : shades) {
            SCOPED_TRACE(std::string(f.name) + " shade " + std::to_string(shade.code));
            EXPECT_EQ(CountSet(f, shade.code), f.w * f.h * shade.quarters / 4);
            int seams = 0;
            for (int y = 0; y < f.h; y++) {
                for (int x = 0; x < f.w; x++) {
                    // A neighbouring cell continues where the period wraps.
                    int period = f.w == 16 ? 8 : 4;
                    bool here = Pixel(f, shade.code, x, y);
                    seams += here != Pixel(f, shade.code, (x + period) % f.w, y);
                    seams += here != Pixel(f, shade.code, x, (y + period / 2) % f.h);
                }
            }
            EXPECT_EQ(seams, 0);
        }
    }
}

// Every printable ASCII glyph is present and distinct, which catches glyphs
// shifted to the wrong code or lost from the table.
TEST(FontData, PrintableAsciiGlyphsAreDistinct) {
    for (const FontCase &f : kFonts) {
        int bytes = f.w * f.h / 8;
        for (int a = 0x21; a < 0x7F; a++) {
            SCOPED_TRACE(std::string(f.name) + " '" + static_cast<char>(a) + "'");
            EXPECT_GT(CountSet(f, a), 0);
            for (int b = 0x21; b < a; b++) {
                EXPECT_NE(std::string(f.data + a * bytes, f.data + (a + 1) * bytes),
                          std::string(f.data + b * bytes, f.data + (b + 1) * bytes))
                    << "same as '" << static_cast<char>(b) << "'";
            }
        }
    }
}

} // namespace
