// Start-up font choice, rendering of cells into the surface, blink, palette
// and presentation.
#include "harness/tui_harness.h"

#include "platform/platform_display.h"
#include "support/test_scope.h"
#include "tallowmere/tui_screen.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The flag separates two ways to the normal font: asked for by name, the window is an ordinary
// one, while the automatic choice asks for a high-DPI window first and then settles on normal.
struct font_case_t {
    const char *env;
    const char *font;
    int window_w, window_h;
    bool highdpi_flag;
};

// The offscreen driver reports a 1024x768 display and no DPI, so names it
// does not recognise fall back to the automatic "normal-highdpi" -> "normal".
TEST(ScreenInitTest, FontOverrideAndFallback) {
    // Names must match exactly, including case: "Large" is treated like the unknown "huge" and
    // like no name at all.
    const font_case_t cases[] = {
        {"small", "small", 320, 200, false},  {"normal", "normal", 640, 400, false},
        {"large", "large", 1280, 800, false}, {"normal-highdpi", "normal", 640, 400, true},
        {"Large", "normal", 640, 400, true},  {"huge", "normal", 640, 400, true},
        {nullptr, "normal", 640, 400, true},
    };
    for (const font_case_t &c : cases) {
        SCOPED_TRACE(c.env != nullptr ? c.env : "(unset)");
        // Each round is a full start and stop, so a font or window left over from one round would
        // show up in the next.
        ASSERT_TRUE(TH_Start(c.env)) << SDL_GetError();
        ASSERT_NE(TUI_GetFont(), nullptr);
        EXPECT_STREQ(TUI_GetFont()->name, c.font);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(TUI_GetSDLWindow(), &w, &h);
        EXPECT_EQ(w, c.window_w);
        EXPECT_EQ(h, c.window_h);
        TUI_GetScreenSize(&w, &h);
        EXPECT_EQ(w, c.window_w);
        EXPECT_EQ(h, c.window_h);
        bool highdpi = (SDL_GetWindowFlags(TUI_GetSDLWindow()) & SDL_WINDOW_ALLOW_HIGHDPI) != 0;
        EXPECT_EQ(highdpi, c.highdpi_flag);
        SDL_Surface *surface = TUI_GetScreenSurface();
        ASSERT_NE(surface, nullptr);
        // The picture is 80 by 25 cells, which ties the window sizes above to the glyph sizes:
        // 320x200 means 4x8 pixels for small, 640x400 means 8x16 for normal, and 1280x800 means
        // 16x32 for large.
        EXPECT_EQ(surface->w, 80 * TUI_GetFont()->w);
        EXPECT_EQ(surface->h, 25 * TUI_GetFont()->h);
        // The surface holds palette indices, not colours, so a palette change recolours the
        // picture without drawing the cells again.
        EXPECT_EQ(surface->format->BitsPerPixel, 8);
        TH_Stop();
    }
}

struct choice_case_t {
    const char *override_name;
    int display_w, display_h;
    int dpi; // -1: unknown
    const char *font;
};

TEST(ScreenInitTest, AutomaticChoiceFromDisplay) {
    // The rows sit on both sides of each limit: 639 against 640 columns, 479 against 480 lines,
    // 143 against 144 dpi, and one pixel short of 2560x1600 in each direction. "SMALL" is no known
    // name, so its row is decided by the 300 dpi and gives large. The empty name is decided by the
    // small display.
    const choice_case_t cases[] = {
        {nullptr, 800, 479, 200, "small"}, // both 640 and 480 are needed
        {nullptr, 639, 1000, -1, "small"},
        {nullptr, 640, 480, 143, "normal-highdpi"},
        {nullptr, 1920, 1080, 144, "large"},
        {nullptr, 1920, 1080, -1, "normal-highdpi"}, // density unknown
        // Unknown density on a large display: the normal font would be tiny.
        {nullptr, 2560, 1600, -1, "large"},
        {nullptr, 3840, 2160, -1, "large"},
        {nullptr, 2559, 1600, -1, "normal-highdpi"},
        {nullptr, 2560, 1599, -1, "normal-highdpi"},
        // A known density wins over the size: the desktop asked for no scaling.
        {nullptr, 3840, 2160, 96, "normal-highdpi"},
        {"small", 3840, 2160, 300, "small"},
        {"SMALL", 3840, 2160, 300, "large"},
        {"", 320, 200, -1, "small"},
    };
    for (const choice_case_t &c : cases) {
        // An unknown density is passed as a null pointer, not as a number, so the -1 of the table
        // never reaches the function.
        const int *dpi = c.dpi >= 0 ? &c.dpi : nullptr;
        const tui_font_t *font = TUI_ChooseFont(c.override_name, c.display_w, c.display_h, dpi);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->name, c.font)
            << "override " << (c.override_name ? c.override_name : "(none)") << ", display "
            << c.display_w << "x" << c.display_h << ", dpi " << c.dpi;
    }
}

struct highdpi_case_t {
    int requested; // index into the font table
    bool highdpi_window;
    int output_w, output_h;
    const char *font;
};

TEST(ScreenInitTest, HighDPIUpgrade) {
    int count = 0;
    const tui_font_t *fonts = TUI_GetFontTable(&count);
    ASSERT_EQ(count, 4);
    ASSERT_STREQ(fonts[3].name, "normal-highdpi");
    // This entry has no glyph data. It is a request that TUI_ResolveHighDPIFont must turn into a
    // real font before anything is drawn.
    EXPECT_EQ(fonts[3].data, nullptr);
    // Large needs an output of at least 1280x800, the size of 80 by 25 of its cells; one pixel
    // less either way gives normal. The last two rows ask for a real font in an ordinary window
    // and get it back unchanged, even on 2560x1600.
    const highdpi_case_t cases[] = {
        {3, true, 1280, 800, "large"},  {3, true, 2560, 1600, "large"},
        {3, true, 1279, 800, "normal"}, {3, true, 1280, 799, "normal"},
        {3, true, 0, 0, "normal"}, // output size unknown
        {3, true, 640, 400, "normal"},  {1, false, 2560, 1600, "normal"},
        {0, false, 320, 200, "small"},
    };
    for (const highdpi_case_t &c : cases) {
        const tui_font_t *font =
            TUI_ResolveHighDPIFont(&fonts[c.requested], c.highdpi_window, c.output_w, c.output_h);
        EXPECT_STREQ(font->name, c.font)
            << fonts[c.requested].name << ", high-DPI window " << c.highdpi_window << ", output "
            << c.output_w << "x" << c.output_h;
    }
}

TEST(ScreenInitTest, FailedStartLeavesNothingBehind) {
    {
        // The inner block ends the override before the second start, which needs a working driver
        // again.
        qv_test::ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
        // TUI_Init reports failure with 0. The getters must then answer null, as they do before a
        // start.
        EXPECT_EQ(TUI_Init(), 0);
        EXPECT_EQ(TUI_GetScreenData(), nullptr);
        EXPECT_EQ(TUI_GetSDLWindow(), nullptr);
        EXPECT_EQ(TUI_GetFont(), nullptr);
    }
    // A failed start must not stand in the way of a later one in the same process.
    ASSERT_TRUE(TH_Start("small"));
    EXPECT_STREQ(TUI_GetFont()->name, "small");
    TH_Stop();
}

// Headless drivers cannot tell the density on Linux: the font choice then
// takes its "unknown" branch. Windows asks the desktop, not SDL.
TEST(ScreenInitTest, DensityUnknownOnHeadlessDrivers) {
    ASSERT_TRUE(TH_Start());
    std::string driver = SDL_GetCurrentVideoDriver();
    if (driver != "offscreen" && driver != "dummy") {
        // GTEST_SKIP returns from the test, so the toolkit has to be stopped before it.
        TH_Stop();
        GTEST_SKIP() << "running on " << driver;
    }
    int dpi = -1;
#if defined(_WIN32)
    // Windows tells the desktop's density whatever SDL draws with (96 dots
    // per inch, unscaled, under Wine).
    EXPECT_EQ(PLAT_GetHorizontalDPI(&dpi), 1);
    EXPECT_GT(dpi, 0);
#else
    EXPECT_EQ(PLAT_GetHorizontalDPI(&dpi), 0);
    EXPECT_EQ(dpi, -1) << "untouched on failure";
#endif
    TH_Stop();
}

TEST(ScreenInitTest, BufferStartsZeroedAndGoesAwayAtShutdown) {
    ASSERT_TRUE(TH_Start("normal"));
    const unsigned char *screen = TUI_GetScreenData();
    ASSERT_NE(screen, nullptr);
    // An ASSERT ends the test at the first nonzero byte, where an EXPECT could report thousands.
    for (int i = 0; i < TUI_SCREEN_BYTES; ++i) {
        ASSERT_EQ(screen[i], 0) << "byte " << i;
    }
    EXPECT_FALSE(SDL_IsTextInputActive()) << "text input is off outside text mode";
    TUI_SetWindowTitle("Quillvane");
    EXPECT_STREQ(SDL_GetWindowTitle(TUI_GetSDLWindow()), "Quillvane");
    TH_Stop();
    EXPECT_EQ(TUI_GetScreenData(), nullptr);
    EXPECT_EQ(TUI_GetSDLWindow(), nullptr);
    TUI_UpdateScreen(); // harmless when not started
    TUI_SetPaletteColor(1, 1, 2, 3);
}

// Alpha is left out. Some colours compared here come from SDL_GetRGB, which does not set it.
bool SameColor(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::string ColorString(SDL_Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// The default colours of palette entries 0, 1, 4, 7 and 15, the ones the attribute bytes in these
// tests select.
constexpr SDL_Color kBlack = {0, 0, 0, 255};
constexpr SDL_Color kBlue = {0, 0, 170, 255};
constexpr SDL_Color kRed = {170, 0, 0, 255};
constexpr SDL_Color kGrey = {170, 170, 170, 255};
constexpr SDL_Color kWhite = {255, 255, 255, 255};

class ScreenRenderTest : public TuiHarnessTest {
  protected:
    // A fixed font gives fixed pixel positions: cells are 8x16 and the picture is 640x400, which
    // the tests with literal coordinates rely on.
    const char *Font() const override { return "normal"; }

    // Writes straight into the cell buffer, so nothing is visible until an update. Cells go row by
    // row, two bytes each: the character, then the attribute with the foreground in bits 0 to 3,
    // the background in bits 4 to 6 and blink in bit 7. Cell (5, 5) starts at byte (5 * 80 + 5) *
    // 2 = 810. Coordinates are not checked and must lie on the screen.
    static void SetCell(int x, int y, int c, int attr) {
        unsigned char *cell = TUI_GetScreenData() + (y * 80 + x) * 2;
        cell[0] = static_cast<unsigned char>(c);
        cell[1] = static_cast<unsigned char>(attr);
    }
    static void FillScreen(int c, int attr) {
        for (int y = 0; y < TUI_SCREEN_H; ++y) {
            for (int x = 0; x < TUI_SCREEN_W; ++x) {
                SetCell(x, y, c, attr);
            }
        }
    }
    // Colour of the top-left pixel of a cell: glyph 0 is blank in every
    // font, so that pixel shows the background.
    static SDL_Color CellColor(int x, int y) {
        const tui_font_t *font = TUI_GetFont();
        return TH_PixelAt(x * font->w, y * font->h);
    }
    // Glyphs are packed without padding between rows, and the lowest bit of a byte is the leftmost
    // pixel. In the 4x8 font a glyph is 4 bytes, and column 1 of row 3 is bit 3 * 4 + 1 = 13, so
    // byte 1, bit 5. The font must have data, which rules out the "normal-highdpi" entry.
    static bool GlyphBit(const tui_font_t *font, int c, int column, int row) {
        int bit = row * font->w + column;
        const unsigned char *glyph = font->data + c * font->w * font->h / 8;
        return ((glyph[bit / 8] >> (bit % 8)) & 1) != 0;
    }
};

struct area_case_t {
    int x, y, w, h;
    int first_col, last_col, first_row, last_row; // rendered cells, inclusive
};

// Areas are cut to the screen and not moved: 10 cells from -5 cover -5 to 4, of which 0 to 4
// remain. An area off the screen or with a negative width draws nothing, written as -1 to -1
// because no cell can satisfy that.
TEST_F(ScreenRenderTest, AreaUpdateClipsToTheScreen) {
    const area_case_t cases[] = {
        {-5, -5, 10, 10, 0, 4, 0, 4},     {78, 0, 10, 1, 78, 79, 0, 0},
        {10, 20, 3, 100, 10, 12, 20, 24}, {85, 3, 5, 5, -1, -1, -1, -1}, // nothing
        {3, 3, -2, 4, -1, -1, -1, -1},
    };
    for (const area_case_t &c : cases) {
        // The whole screen is first shown in black, then the buffer turns red without a full
        // update. A red cell was therefore drawn by the area update, and a black one was left
        // alone.
        FillScreen(0, 0x00);
        TUI_UpdateScreen();
        FillScreen(0, 0x40); // red background
        TUI_UpdateScreenArea(c.x, c.y, c.w, c.h);
        for (int y = 0; y < TUI_SCREEN_H; ++y) {
            for (int x = 0; x < TUI_SCREEN_W; ++x) {
                bool inside =
                    x >= c.first_col && x <= c.last_col && y >= c.first_row && y <= c.last_row;
                SDL_Color got = CellColor(x, y);
                ASSERT_TRUE(SameColor(got, inside ? kRed : kBlack))
                    << "area (" << c.x << ", " << c.y << ") " << c.w << "x" << c.h << ": cell ("
                    << x << ", " << y << ") is " << ColorString(got);
            }
        }
    }
}

class GlyphRenderTest : public ScreenRenderTest, public testing::WithParamInterface<const char *> {
  protected:
    const char *Font() const override { return GetParam(); }
};

// Every pixel of a few glyphs, in two cells, against the packed bit format.
TEST_P(GlyphRenderTest, GlyphBitsBecomePixels) {
    const tui_font_t *font = TUI_GetFont();
    ASSERT_STREQ(font->name, GetParam());
    const int glyphs[] = {'A', 'g', 201, 177, 7, 219};
    int x = 0;
    for (int c : glyphs) {
        SetCell(x, 3, c, 0x1F);       // white on blue
        // The second copy runs leftwards from cell (79, 24), so the last cell of the screen is
        // covered too. The two attributes differ in both colours, so a mix-up of foreground and
        // background cannot pass.
        SetCell(79 - x, 24, c, 0x74); // red on grey
        ++x;
    }
    TUI_UpdateScreen();
    x = 0;
    for (int c : glyphs) {
        for (int row = 0; row < font->h; ++row) {
            for (int column = 0; column < font->w; ++column) {
                // The expected pixel comes from the font's own data, so the test checks the
                // drawing and holds for each of the three fonts.
                bool set = GlyphBit(font, c, column, row);
                SDL_Color a = TH_PixelAt(x * font->w + column, 3 * font->h + row);
                SDL_Color b = TH_PixelAt((79 - x) * font->w + column, 24 * font->h + row);
                ASSERT_TRUE(SameColor(a, set ? kWhite : kBlue))
                    << "glyph " << c << " pixel (" << column << ", " << row << ")";
                ASSERT_TRUE(SameColor(b, set ? kRed : kGrey))
                    << "glyph " << c << " pixel (" << column << ", " << row << ")";
            }
        }
        ++x;
    }
}

// Applies to all TEST_P tests of this class, also to GalleryScreenshot further down, since
// GoogleTest puts tests and parameters together when it runs and not in source order.
INSTANTIATE_TEST_SUITE_P(AllFonts, GlyphRenderTest, testing::Values("small", "normal", "large"));

// Renders until it has seen both blink phases, each within one phase.
// check(hidden) runs after each render that did not straddle a phase change.
template <typename Check> void ForBothBlinkPhases(Check check) {
    bool seen[2] = {false, false};
    Uint32 start = SDL_GetTicks();
    // Stops after three seconds, twelve phases, so that a machine too slow to finish a render
    // within one phase fails below and does not hang.
    while (!(seen[0] && seen[1]) && SDL_GetTicks() - start < 3000) {
        // A phase lasts 250 ms. If the number changes during the render, there is no telling which
        // phase was drawn, so that round is not checked. At 600 ms the number is 2, an even phase,
        // and blinking characters are hidden.
        Uint32 before = SDL_GetTicks() / 250;
        TUI_UpdateScreen();
        Uint32 after = SDL_GetTicks() / 250;
        if (before == after) {
            bool hidden = before % 2 == 0;
            check(hidden);
            seen[hidden] = true;
        }
        SDL_Delay(20);
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both blink phases should be observed";
}

TEST_F(ScreenRenderTest, BlinkHidesForegroundInEvenPeriods) {
    const tui_font_t *font = TUI_GetFont();
    // A pixel of the full block glyph that is set: any set bit will do.
    int px = -1;
    int py = -1;
    // Takes the first set pixel. The pixel must belong to the glyph, since the background looks
    // the same in both phases.
    for (int i = 0; i < font->w * font->h && px < 0; ++i) {
        if (GlyphBit(font, 219, i % font->w, i / font->w)) {
            px = i % font->w;
            py = i / font->w;
        }
    }
    ASSERT_GE(px, 0) << "the block glyph has no set pixel";
    SetCell(0, 0, 219, 0x80 | 0x10 | 15); // blinking white on blue
    // The top bit of the attribute is blink and not part of the background: 0xF0 is read as blink
    // plus background 7, so the hidden phase shows grey and not white.
    SetCell(1, 0, 219, 0xF0 | 15);        // background value 15: blink on grey
    // Foreground and background are both red, so this cell looks the same in both phases although
    // it blinks.
    SetCell(2, 0, 219, 0x80 | 0x44);      // blinking red on red
    SetCell(3, 0, 219, 0x1F);             // steady white on blue
    ForBothBlinkPhases([&](bool hidden) {
        EXPECT_TRUE(SameColor(TH_PixelAt(px, py), hidden ? kBlue : kWhite)) << hidden;
        EXPECT_TRUE(SameColor(TH_PixelAt(font->w + px, py), hidden ? kGrey : kWhite)) << hidden;
        EXPECT_TRUE(SameColor(TH_PixelAt(2 * font->w + px, py), kRed)) << hidden;
        EXPECT_TRUE(SameColor(TH_PixelAt(3 * font->w + px, py), kWhite)) << hidden;
    });
}

TEST_F(ScreenRenderTest, PaletteChangeShowsAtNextPresentation) {
    FillScreen(0, 0x10);
    SetCell(5, 5, 0, 0x40);
    TUI_UpdateScreen();
    ASSERT_TRUE(SameColor(CellColor(0, 0), kBlue));
    // No cell is touched after the first update, so the new blue can only come from the palette.
    // The red cell shows that the other entries stayed as they were.
    TUI_SetPaletteColor(1, 4, 20, 64);
    TUI_SetPaletteColor(16, 255, 255, 255); // out of range: ignored
    TUI_SetPaletteColor(-1, 255, 255, 255);
    TUI_UpdateScreen();
    EXPECT_TRUE(SameColor(CellColor(0, 0), SDL_Color{4, 20, 64, 255}));
    EXPECT_TRUE(SameColor(CellColor(79, 24), SDL_Color{4, 20, 64, 255}));
    EXPECT_TRUE(SameColor(CellColor(5, 5), kRed));
}

// The picture is never stretched: in a larger output it sits centred.
TEST_F(ScreenRenderTest, PictureIsCentredInLargerOutput) {
    SDL_Window *window = TUI_GetSDLWindow();
    // 800x500 leaves 160 columns and 100 lines over for a 640x400 picture, so it covers x from 80
    // to 719 and y from 50 to 449. The four pixels checked at the end lie just outside and just
    // inside two opposite corners.
    SDL_SetWindowSize(window, 800, 500);
    FillScreen(0, 0x40);
    TUI_UpdateScreen();
    SDL_Renderer *renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    int output_w = 0;
    int output_h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &output_w, &output_h), 0);
    if (output_w != 800 || output_h != 500) {
        GTEST_SKIP() << "the renderer did not follow the window size";
    }
    // Draw again for the new size, and read the frame back before presenting.
    TUI_UpdateScreen();
    SDL_Surface *shot = SDL_GetWindowSurface(window);
    ASSERT_NE(shot, nullptr);
    auto pixel = [&](int x, int y) {
        Uint32 value = 0;
        SDL_LockSurface(shot);
        // Copies just the bytes of one pixel, whatever the format uses, so a read at the end of
        // the surface does not run past it.
        std::memcpy(&value,
                    static_cast<Uint8 *>(shot->pixels) + y * shot->pitch +
                        x * shot->format->BytesPerPixel,
                    shot->format->BytesPerPixel);
        SDL_UnlockSurface(shot);
        SDL_Color c;
        SDL_GetRGB(value, shot->format, &c.r, &c.g, &c.b);
        return c;
    };
    EXPECT_TRUE(SameColor(pixel(79, 49), kBlack)) << ColorString(pixel(79, 49));
    EXPECT_TRUE(SameColor(pixel(80, 50), kRed)) << ColorString(pixel(80, 50));
    EXPECT_TRUE(SameColor(pixel(719, 449), kRed)) << ColorString(pixel(719, 449));
    EXPECT_TRUE(SameColor(pixel(720, 450), kBlack)) << ColorString(pixel(720, 450));
}

// What the window shows, pixel for pixel, against the cells: the renderer's
// frame (the software renderer's window surface) with the surface's colours.
testing::AssertionResult PresentedMatchesCells() {
    SDL_Surface *frame = SDL_GetWindowSurface(TUI_GetSDLWindow());
    SDL_Surface *cells = TUI_GetScreenSurface();
    // The comparison is pixel by pixel, so it needs a window of exactly the picture's size,
    // without the margins of a larger output.
    if (frame == nullptr || frame->w != cells->w || frame->h != cells->h) {
        return testing::AssertionFailure() << "no frame of the picture's size to read";
    }
    SDL_LockSurface(frame);
    int differences = 0;
    std::string first;
    for (int y = 0; y < frame->h; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            Uint32 value = 0;
            std::memcpy(&value,
                        static_cast<Uint8 *>(frame->pixels) + y * frame->pitch +
                            x * frame->format->BytesPerPixel,
                        frame->format->BytesPerPixel);
            SDL_Color got;
            SDL_GetRGB(value, frame->format, &got.r, &got.g, &got.b);
            SDL_Color want = TH_PixelAt(x, y);
            if (got.r != want.r || got.g != want.g || got.b != want.b) {
                // Counts all differences but describes the first alone, which keeps the failure
                // message short when a whole frame is wrong.
                if (differences++ == 0) {
                    first = "at " + std::to_string(x) + "," + std::to_string(y) + " " +
                            ColorString(got) + " instead of " + ColorString(want);
                }
            }
        }
    }
    SDL_UnlockSurface(frame);
    if (differences > 0) {
        return testing::AssertionFailure() << differences << " pixels differ, first " << first;
    }
    return testing::AssertionSuccess();
}

// The picture stays in the renderer between frames and only what changed is
// uploaded: after every kind of change the window shows exactly the cells.
TEST_F(ScreenRenderTest, PresentedFrameFollowsEveryPartialChange) {
    // 7 and 256 have no common factor, so the 2000 cells go through all 256 characters. The
    // attributes stay below 128, which leaves the blink bit clear: a blinking cell would change
    // the frame with time and break the "nothing changed" check.
    for (int i = 0; i < TUI_SCREEN_W * TUI_SCREEN_H; ++i) {
        SetCell(i % TUI_SCREEN_W, i / TUI_SCREEN_W, i * 7 % 256, i % 128);
    }
    TUI_UpdateScreen();
    if (SDL_GetWindowSurface(TUI_GetSDLWindow()) == nullptr) {
        GTEST_SKIP() << "this renderer's frame cannot be read back";
    }
    ASSERT_TRUE(PresentedMatchesCells()) << "first frame";
    EXPECT_EQ(TUI_UpdateScreenIfChanged(), 0) << "nothing changed";

    // The two cells are as far apart as possible, the first and the last of the screen, so the
    // upload has to cover both ends.
    SetCell(0, 0, 'A', 0x1F);
    SetCell(79, 24, 'Z', 0x4E);
    EXPECT_EQ(TUI_UpdateScreenIfChanged(), 1);
    EXPECT_TRUE(PresentedMatchesCells()) << "two corner cells";

    SetCell(40, 12, 'M', 0x2E);
    EXPECT_EQ(TUI_UpdateScreenIfChanged(), 1);
    EXPECT_TRUE(PresentedMatchesCells()) << "one cell";

    // The cells are the same as before, yet the frame counts as changed, since the colours on the
    // screen are not.
    TUI_SetPaletteColor(1, 4, 20, 64);
    EXPECT_EQ(TUI_UpdateScreenIfChanged(), 1);
    EXPECT_TRUE(PresentedMatchesCells()) << "a palette change";

    // An area update shows its own cells; the next changed frame the rest.
    SetCell(1, 1, 'i', 0x70);
    SetCell(60, 20, 'o', 0x70);
    TUI_UpdateScreenArea(0, 0, 5, 5);
    // The area covered columns and rows 0 to 4, so the "o" is in the buffer but not yet shown. The
    // next call must still see it as a change and return 1.
    EXPECT_EQ(TH_Cell(60, 20).glyph, 'o');
    EXPECT_EQ(TUI_UpdateScreenIfChanged(), 1);
    EXPECT_TRUE(PresentedMatchesCells()) << "after an area update";

    // The cells match what was last shown, so comparing cells alone would report no change. Losing
    // the texture has to force a full upload.
    TUI_ResetScreenTexture();
    EXPECT_EQ(TUI_UpdateScreenIfChanged(), 1) << "a lost texture is shown again";
    EXPECT_TRUE(PresentedMatchesCells()) << "a new texture";

    // A blinking cell in each phase: only it changes between them.
    SetCell(10, 10, 219, 0x80 | 0x1F);
    int frames = 0;
    // At most 40 rounds of 50 ms, some two seconds or eight phases, and it ends early at three
    // frames.
    for (int i = 0; i < 40 && frames < 3; ++i) {
        Uint32 before = SDL_GetTicks() / 250;
        int presented = TUI_UpdateScreenIfChanged();
        // A frame is checked when its phase did not change meanwhile. Most rounds present nothing,
        // because between two phase changes the picture is the same.
        if (before == SDL_GetTicks() / 250 && presented == 1) {
            ++frames;
            EXPECT_TRUE(PresentedMatchesCells()) << "blink frame " << frames;
        }
        SDL_Delay(50);
    }
    // The first frame may be due to the new cell itself; a second one takes a change of phase.
    EXPECT_GE(frames, 2) << "the blink phases should each present a frame";
}

TEST_F(ScreenRenderTest, ScreenshotReadsBackAsThePresentedPicture) {
    TUI_GotoXY(0, 0);
    TUI_FGColor(TUI_COLOR_WHITE);
    TUI_BGColor(TUI_COLOR_BLUE, 0);
    TUI_DrawString("PNG check");
    TUI_SetPaletteColor(1, 4, 20, 64); // the picture shows the current palette
    TUI_UpdateScreen();
    std::string path = TH_Screenshot("screen_png_check");
    ASSERT_FALSE(path.empty());
    SDL_Surface *loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Gives a known layout of three bytes per pixel in the order red, green, blue, whatever format
    // the PNG was loaded as.
    SDL_Surface *rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr) << SDL_GetError();
    EXPECT_EQ(rgb->w, 640);
    EXPECT_EQ(rgb->h, 400);
    // Every pixel as presented: the text, its background, the black rest.
    int differences = 0;
    std::string first;
    for (int y = 0; y < rgb->h; ++y) {
        // Rows are found through the pitch, because SDL may pad them beyond 3 * w bytes.
        const Uint8 *row = static_cast<const Uint8 *>(rgb->pixels) + y * rgb->pitch;
        for (int x = 0; x < rgb->w; ++x) {
            SDL_Color want = TH_PixelAt(x, y);
            const Uint8 *got = row + 3 * x;
            if (got[0] != want.r || got[1] != want.g || got[2] != want.b) {
                if (differences++ == 0) {
                    first = "at " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
    }
    EXPECT_EQ(differences, 0) << "first " << first;
    // Pixel (28, 8) lies in cell 28 / 8 = 3 of the first row, the space in "PNG check". It has the
    // background of entry 1, so the new palette colour must show there.
    EXPECT_TRUE(SameColor(TH_PixelAt(28, 8), {4, 20, 64, 255})); // the space's background
    SDL_FreeSurface(rgb);
    // Compressed: a mostly black screen is far smaller than its raw rows.
    EXPECT_LT(std::filesystem::file_size(path), 640u * 400u / 10u);
    std::remove(path.c_str());
}

} // namespace

namespace {

// A picture of each font at work, for a person to look at: the shapes the
// toolkit draws with, joined across cells.
TEST_P(GlyphRenderTest, GalleryScreenshot) {
    TUI_FGColor(TUI_COLOR_GREY);
    TUI_BGColor(TUI_COLOR_BLUE, 0);
    for (int y = 0; y < TUI_SCREEN_H; ++y) {
        TUI_GotoXY(0, y);
        for (int x = 0; x < TUI_SCREEN_W; ++x) {
            // Code page strings take one byte per cell, while TUI_DrawString reads UTF-8. The
            // screen is filled first, and the window is drawn over it.
            TUI_DrawCodePageString("\xB1");
        }
    }
    TUI_BGColor(TUI_COLOR_BLUE, 0);
    TUI_DrawWindowFrame("Gallery \xC2\xAB\xE2\x89\xA1\xC2\xBB", 4, 2, 52, 18);
    TUI_DrawSeparator(4, 10, 52);
    TUI_FGColor(TUI_COLOR_WHITE);
    const char *lines[] = {
        "The quick brown fox jumps over the lazy dog.",
        "\xE2\x80\xA2 bullet  \xE2\x86\x91\xE2\x86\x93\xE2\x86\x90\xE2\x86\x92 arrows  "
        "\xC2\xAB guillemet  \xE2\x89\xA1 triple bar",
        "Acc\xC3\xA9nts: \xC3\xA0 \xC3\xA7 \xC3\xB1 \xC3\xBC \xC3\xA5 \xC3\x89 \xC3\x86 \xC3\x9F",
        "Shades: \xE2\x96\x91\xE2\x96\x91\xE2\x96\x92\xE2\x96\x92\xE2\x96\x93\xE2\x96\x93"
        "\xE2\x96\x88\xE2\x96\x88 \xE2\x96\x84\xE2\x96\x80\xE2\x96\x8C\xE2\x96\x90",
        "Missing glyph: \xE4\xB8\xAD",
    };
    // The five lines take rows 5 to 9. A sixth would run into the separator on row 10.
    int y = 5;
    for (const char *line : lines) {
        TUI_GotoXY(6, y++);
        TUI_DrawString(line);
    }
    TUI_GotoXY(6, 11);
    // Rows 11 to 14 belong together: top edges, sides, crossings and bottom edges of three boxes
    // with double, single and mixed lines. They must start in the same column on consecutive rows,
    // or the lines do not join.
    TUI_DrawCodePageString("\xC9\xCD\xCB\xCD\xBB \xDA\xC4\xC2\xC4\xBF \xD5\xCD\xD1\xCD\xB8");
    TUI_GotoXY(6, 12);
    TUI_DrawCodePageString("\xBA \xBA \xBA \xB3 \xB3 \xB3 \xB3 \xB3 \xB3");
    TUI_GotoXY(6, 13);
    TUI_DrawCodePageString("\xCC\xCD\xCE\xCD\xB9 \xC3\xC4\xC5\xC4\xB4 \xC6\xCD\xD8\xCD\xB5");
    TUI_GotoXY(6, 14);
    TUI_DrawCodePageString("\xC8\xCD\xCA\xCD\xBC \xC0\xC4\xC1\xC4\xD9 \xD4\xCD\xCF\xCD\xBE");
    TUI_DrawHorizScrollbar(6, 16, 30, 10, 40);
    TUI_DrawVertScrollbar(54, 5, 14, 3, 10);
    TUI_FGColor(TUI_COLOR_YELLOW);
    TUI_BGColor(TUI_COLOR_GREY, 0);
    TUI_GotoXY(6, 18);
    TUI_DrawString(" Focused ");
    TUI_BGColor(TUI_COLOR_CYAN, 0);
    TUI_DrawString(" Hover ");
    TUI_UpdateScreen();
    // The font's name is part of the file name, so the three runs do not overwrite each other. The
    // file is left in place, unlike the one in the PNG test.
    std::string path = TH_Screenshot(std::string("gallery_") + GetParam());
    EXPECT_FALSE(path.empty());
}

} // namespace
