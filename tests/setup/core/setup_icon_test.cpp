// The program icon: its size, its pixel format as SDL reads it, and its
// shape (a transparent outside, an opaque tile).
#include <gtest/gtest.h>

#include <cstring>

#include "harness/tui_harness.h"
#include "setup/core/setup_icon.h"

namespace {

struct rgba8_t {
    int r, g, b, a;
    bool operator==(const rgba8_t &) const = default;
};

rgba8_t Unpack(uint32_t pixel) {
    return {static_cast<int>(pixel >> 24), static_cast<int>(pixel >> 16 & 0xff),
            static_cast<int>(pixel >> 8 & 0xff), static_cast<int>(pixel & 0xff)};
}

TEST(SetupIcon, SdlReadsRedFirstAndAlphaLast) {
    const uint32_t *pixels = SetupIconPixels();
    SDL_Surface *surface = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t *>(pixels), SETUP_ICON_W,
                                                    SETUP_ICON_H, 32, SETUP_ICON_PITCH, 0xff000000u,
                                                    0x00ff0000u, 0x0000ff00u, 0x000000ffu);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    EXPECT_EQ(SETUP_ICON_PITCH, 512);

    // Samples across the picture: what SDL decodes is what the value holds.
    for (int y = 0; y < SETUP_ICON_H; y += 9) {
        for (int x = 0; x < SETUP_ICON_W; x += 7) {
            uint32_t value = 0;
            std::memcpy(&value,
                        static_cast<const unsigned char *>(surface->pixels) + y * surface->pitch +
                            x * 4,
                        4);
            Uint8 r, g, b, a;
            SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
            EXPECT_EQ((rgba8_t{r, g, b, a}), Unpack(pixels[y * SETUP_ICON_W + x]))
                << "at " << x << "," << y;
        }
    }
    SDL_FreeSurface(surface);

    // In memory on a little-endian machine: alpha, blue, green, red.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(pixels);
        const size_t centre = (64 * SETUP_ICON_W + 64) * 4;
        rgba8_t c = Unpack(pixels[64 * SETUP_ICON_W + 64]);
        EXPECT_EQ((rgba8_t{bytes[centre + 3], bytes[centre + 2], bytes[centre + 1], bytes[centre]}),
                  c);
    }
}

TEST(SetupIcon, ATileWithTransparentCorners) {
    const uint32_t *pixels = SetupIconPixels();
    struct Case {
        int x, y;
        int alpha;
    };
    const Case cases[] = {
        {0, 0, 0},     {127, 0, 0},   {0, 127, 0},    {127, 127, 0}, // rounded corners
        {64, 64, 255}, {20, 64, 255}, {64, 110, 255},                // inside the tile
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Unpack(pixels[c.y * SETUP_ICON_W + c.x]).a, c.alpha) << c.x << "," << c.y;
    }
    // Drawn once: the same pixels every time.
    EXPECT_EQ(SetupIconPixels(), pixels);
}

class SetupIconWindow : public TuiHarnessTest {};

TEST_F(SetupIconWindow, TheWindowTakesIt) {
    SetSetupWindowIcon(TUI_GetSDLWindow());
    SetSetupWindowIcon(nullptr); // no window yet: nothing happens
    EXPECT_NE(TUI_GetSDLWindow(), nullptr);
}

} // namespace
