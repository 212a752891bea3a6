// The cell buffer, palette, fonts and SDL presentation.
#include "tallowmere/tui_screen.h"

#include "platform/platform_display.h"
#include "tallowmere/tui_observer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tallowmere/tui_font_data.h"

namespace {

// These indices must follow the order of kFonts. The table is also compared by address, so font
// pointers passed around here have to point into kFonts itself and not at copies.
constexpr int kFontSmall = 0;
constexpr int kFontNormal = 1;
constexpr int kFontLarge = 2;
constexpr int kFontNormalHighDPI = 3;

// In the order names are matched.
const tui_font_t kFonts[] = {
    {"small", tui_font_small_data, 4, 8},
    {"normal", tui_font_normal_data, 8, 16},
    {"large", tui_font_large_data, 16, 32},
    {"normal-highdpi", nullptr, 8, 16},
};

// At this density the large font is chosen.
constexpr int kLargeFontDPI = 144;
// The smallest display that takes more than the small font.
constexpr int kMinNormalDisplayW = 640;
// The normal font makes a picture of 80 * 8 by 25 * 16, or 640 x 400 pixels, which fits a display
// of this size.
constexpr int kMinNormalDisplayH = 480;
// With no density known at all, a display this large takes the large font:
// the normal one would fill a sixth of its width or less.
constexpr int kLargeDisplayW = 2560;
constexpr int kLargeDisplayH = 1600;
// The smallest high-DPI output that takes the large font.
constexpr int kLargeOutputW = 1280;
// This is exactly the size of the picture in the large font: 80 * 16 by 25 * 32 pixels.
constexpr int kLargeOutputH = 800;
// Blinking text is hidden for the even periods of this length.
constexpr Uint32 kBlinkPeriodMs = 250;

// Indexed by the colour numbers of a cell's attribute. The background has three bits, so it can
// reach only entries 0 to 7; the foreground reaches all 16.
constexpr std::array<SDL_Color, 16> kDefaultPalette = {{
    {0, 0, 0, 255},
    {0, 0, 170, 255},
    {0, 170, 0, 255},
    {0, 170, 170, 255},
    {170, 0, 0, 255},
    {170, 0, 170, 255},
    {170, 85, 0, 255},
    {170, 170, 170, 255},
    {85, 85, 85, 255},
    {85, 85, 255, 255},
    {85, 255, 85, 255},
    {85, 255, 255, 255},
    {255, 85, 85, 255},
    {255, 85, 255, 255},
    {255, 255, 85, 255},
    {255, 255, 255, 255},
}};

struct screen_state_t {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Surface *surface = nullptr;
    // The picture as the renderer holds it, kept from frame to frame: only
    // what changed is uploaded.
    SDL_Texture *texture = nullptr;
    // Texture pixel of each palette index.
    std::array<Uint32, 256> texture_colors{};
    const tui_font_t *font = nullptr;
    int screen_w = 0;
    int screen_h = 0;
    std::unique_ptr<unsigned char[]> buffer;
    std::array<SDL_Color, 16> palette = kDefaultPalette;
    // The cells and blink phase of the picture last presented in full; while
    // they hold, presenting again would show the same pixels.
    std::array<unsigned char, TUI_SCREEN_BYTES> shown{};
    bool shown_blink_hidden = false;
    bool shown_valid = false;
    // The texture holds the surface as last rendered; false after a palette
    // change, a new texture or a lost one, so the next upload is whole.
    bool texture_valid = false;
};

screen_state_t state;

// Byte masks for 8 glyph bits, least significant bit first: byte j of
// kExpand[b] is 0xFF when bit j of b is set. Built through a byte array so the
// memory order is the pixel order on any byte order.
struct expand_table_t {
    // For example, b = 5 has bits 0 and 2 set, so bytes 0 and 2 of the mask are 0xFF and the other
    // six are 0.
    std::uint64_t masks[256];
    expand_table_t() {
        for (int b = 0; b < 256; ++b) {
            unsigned char bytes[8];
            for (int j = 0; j < 8; ++j) {
                bytes[j] = (b >> j) & 1 ? 0xFF : 0x00;
            }
            std::memcpy(&masks[b], bytes, sizeof(bytes));
        }
    }
};

const expand_table_t kExpand;

// Multiplying a colour number by this copies it into all eight bytes: 7 becomes
// 0x0707070707070707. Colour numbers stay below 16, so no byte carries into the next.
constexpr std::uint64_t kByteSpread = 0x0101010101010101ULL;

// Paints one glyph of a font W pixels wide, H high at dest. Eight pixels go
// out per store: background where the glyph bit is clear, foreground where set.
template <int W, int H>
void PaintGlyph(Uint8 *dest, int pitch, const unsigned char *glyph, std::uint64_t fg,
                std::uint64_t bg) {
    // A row of the 4-pixel font is half a byte, so two rows share one: the even row is in the low
    // half, the odd row in the high half. Row 5 is glyph[2] >> 4.
    if constexpr (W == 4) {
        for (int row = 0; row < H; ++row) {
            unsigned int bits = (glyph[row / 2] >> ((row & 1) * 4)) & 0x0F;
            std::uint64_t mask = kExpand.masks[bits];
            std::uint64_t pixels = (fg & mask) | (bg & ~mask);
            // Copies only the first four bytes in memory, which hold the pixels of bits 0 to 3.
            // Storing all eight would overwrite the neighbouring cell, or run past the row at the
            // right edge.
            std::memcpy(dest, &pixels, 4);
            dest += pitch;
        }
    } else {
        constexpr int kBytesPerRow = W / 8;
        for (int row = 0; row < H; ++row) {
            for (int k = 0; k < kBytesPerRow; ++k) {
                std::uint64_t mask = kExpand.masks[glyph[k]];
                std::uint64_t pixels = (fg & mask) | (bg & ~mask);
                std::memcpy(dest + k * 8, &pixels, 8);
            }
            glyph += kBytesPerRow;
            dest += pitch;
        }
    }
}

// 32-bit masks for 8 glyph bits, least significant bit first: mask j of
// kExpand32.masks[b] is all ones when bit j of b is set.
struct expand32_table_t {
    std::uint32_t masks[256][8];
    expand32_table_t() {
        for (int b = 0; b < 256; ++b) {
            for (int j = 0; j < 8; ++j) {
                masks[b][j] = (b >> j) & 1 ? 0xFFFFFFFFu : 0u;
            }
        }
    }
};

const expand32_table_t kExpand32;

// The colour indexes a cell shows: a blinking cell hides its character in
// the hidden phase.
inline void CellColors(const unsigned char *cell, bool blink_hidden, unsigned int *fg,
                       unsigned int *bg) {
    unsigned int attr = cell[1];
    *fg = attr & 15;
    *bg = (attr >> 4) & 7;
    if ((attr & 0x80) != 0 && blink_hidden) {
        *fg = *bg;
    }
}

// PaintGlyph for a 32-bit picture: the texture's own pixels.
template <int W, int H>
void PaintGlyph32(Uint8 *dest, int pitch, const unsigned char *glyph, std::uint32_t fg,
                  std::uint32_t bg) {
    constexpr int kBitsPerRow = W < 8 ? W : 8;
    constexpr int kBytesPerRow = W < 8 ? 1 : W / 8;
    for (int row = 0; row < H; ++row) {
        for (int k = 0; k < kBytesPerRow; ++k) {
            unsigned int bits =
                W == 4 ? (glyph[row / 2] >> ((row & 1) * 4)) & 0x0F : glyph[row * kBytesPerRow + k];
            const std::uint32_t *mask = kExpand32.masks[bits];
            // Built in a local and stored at once: the compiler then need
            // not fear the stores aliasing the table, and uses vector stores.
            std::uint32_t pixels[kBitsPerRow];
            for (int j = 0; j < kBitsPerRow; ++j) {
                pixels[j] = (fg & mask[j]) | (bg & ~mask[j]);
            }
            std::memcpy(dest + k * sizeof(pixels), pixels, sizeof(pixels));
        }
        dest += pitch;
    }
}

// The cells [x0, x1) x [y0, y1) painted straight into texture pixels whose
// first one is the top left pixel of cell (x0, y0).
template <int W, int H>
void RenderCellsToTexture(int x0, int y0, int x1, int y1, bool blink_hidden, Uint8 *pixels,
                          int pitch) {
    constexpr int kGlyphBytes = W * H / 8;
    const unsigned char *font = state.font->data;
    const std::uint32_t *colors = state.texture_colors.data();
    for (int y = y0; y < y1; ++y) {
        const unsigned char *cell = state.buffer.get() + (y * TUI_SCREEN_W + x0) * 2;
        Uint8 *row_start = pixels + (y - y0) * H * pitch;
        for (int x = x0; x < x1; ++x, cell += 2) {
            unsigned int fg = 0;
            unsigned int bg = 0;
            CellColors(cell, blink_hidden, &fg, &bg);
            PaintGlyph32<W, H>(row_start + (x - x0) * W * 4, pitch, font + cell[0] * kGlyphBytes,
                               colors[fg], colors[bg]);
        }
    }
}

template <int W, int H> void RenderCells(int x0, int y0, int x1, int y1, bool blink_hidden) {
    constexpr int kGlyphBytes = W * H / 8;
    SDL_Surface *surface = state.surface;
    const unsigned char *font = state.font->data;
    auto *pixels = static_cast<Uint8 *>(surface->pixels);
    for (int y = y0; y < y1; ++y) {
        const unsigned char *cell = state.buffer.get() + (y * TUI_SCREEN_W + x0) * 2;
        Uint8 *row_start = pixels + y * H * surface->pitch;
        for (int x = x0; x < x1; ++x, cell += 2) {
            unsigned int c = cell[0];
            unsigned int fg = 0;
            unsigned int bg = 0;
            CellColors(cell, blink_hidden, &fg, &bg);
            PaintGlyph<W, H>(row_start + x * W, surface->pitch, font + c * kGlyphBytes,
                             fg * kByteSpread, bg * kByteSpread);
        }
    }
}

// The texture's pixel format: the one renderers take without converting.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

bool MakeTexture() {
    if (state.texture != nullptr) {
        SDL_DestroyTexture(state.texture);
    }
    state.texture_valid = false;
    // 1:1 copies (and whole multiples) stay sharp with nearest scaling;
    // linear filtering would only cost time.
    state.texture = SDL_CreateTexture(state.renderer, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                      state.surface->w, state.surface->h);
    if (state.texture == nullptr) {
        return false;
    }
    SDL_SetTextureScaleMode(state.texture, SDL_ScaleModeNearest);
    return true;
}

void UpdateTextureColors() {
    SDL_PixelFormat *format = SDL_AllocFormat(kTextureFormat);
    if (format == nullptr) {
        return;
    }
    state.texture_colors.fill(SDL_MapRGBA(format, 0, 0, 0, 255));
    for (size_t i = 0; i < state.palette.size(); ++i) {
        const SDL_Color &c = state.palette[i];
        state.texture_colors[i] = SDL_MapRGBA(format, c.r, c.g, c.b, 255);
    }
    SDL_FreeFormat(format);
}

// Puts the cells [x0, x1) x [y0, y1) into the texture, painted there as
// they were into the surface; when the texture is not current, the whole
// surface goes up through the palette instead.
void UploadCells(int x0, int y0, int x1, int y1, bool blink_hidden) {
    if (state.texture == nullptr && !MakeTexture()) {
        return;
    }
    SDL_Rect rect = {x0 * state.font->w, y0 * state.font->h, (x1 - x0) * state.font->w,
                     (y1 - y0) * state.font->h};
    if (!state.texture_valid) {
        rect = {0, 0, state.surface->w, state.surface->h};
    }
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    void *pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(state.texture, &rect, &pixels, &pitch) != 0) {
        // A lost texture: the next frame makes a new one and fills it.
        SDL_DestroyTexture(state.texture);
        state.texture = nullptr;
        state.texture_valid = false;
        return;
    }
    if (state.texture_valid) {
        auto *dest = static_cast<Uint8 *>(pixels);
        switch (state.font->w) {
        case 4:
            RenderCellsToTexture<4, 8>(x0, y0, x1, y1, blink_hidden, dest, pitch);
            break;
        case 8:
            RenderCellsToTexture<8, 16>(x0, y0, x1, y1, blink_hidden, dest, pitch);
            break;
        default:
            RenderCellsToTexture<16, 32>(x0, y0, x1, y1, blink_hidden, dest, pitch);
            break;
        }
        SDL_UnlockTexture(state.texture);
        return;
    }
    // Locals, so that the stores (which may alias anything) leave them in
    // registers.
    const Uint32 *colors = state.texture_colors.data();
    const int width = rect.w;
    const int source_pitch = state.surface->pitch;
    const auto *source =
        static_cast<const Uint8 *>(state.surface->pixels) + rect.y * source_pitch + rect.x;
    auto *dest = static_cast<Uint8 *>(pixels);
    for (int row = 0; row < rect.h; ++row) {
        auto *out = reinterpret_cast<Uint32 *>(dest);
        for (int column = 0; column < width; ++column) {
            out[column] = colors[source[column]];
        }
        source += source_pitch;
        dest += pitch;
    }
    SDL_UnlockTexture(state.texture);
    state.texture_valid = true;
}

void Present() {
    SDL_RenderClear(state.renderer);
    if (state.texture != nullptr) {
        int output_w = 0;
        int output_h = 0;
        SDL_Rect dest = {0, 0, state.surface->w, state.surface->h};
        // When the output size is unknown the picture goes to the top left.
        if (SDL_GetRendererOutputSize(state.renderer, &output_w, &output_h) == 0) {
            dest.x = (output_w - state.surface->w) / 2;
            dest.y = (output_h - state.surface->h) / 2;
        }
        SDL_RenderCopy(state.renderer, state.texture, nullptr, &dest);
    }
    SDL_RenderPresent(state.renderer);
}

// Renders cells [x0, x1) x [y0, y1) into the surface and the texture, and
// presents.
void RenderAndPresent(int x0, int y0, int x1, int y1, bool blink_hidden) {
    SDL_LockSurface(state.surface);
    switch (state.font->w) {
    case 4:
        RenderCells<4, 8>(x0, y0, x1, y1, blink_hidden);
        break;
    case 8:
        RenderCells<8, 16>(x0, y0, x1, y1, blink_hidden);
        break;
    default:
        RenderCells<16, 32>(x0, y0, x1, y1, blink_hidden);
        break;
    }
    UploadCells(x0, y0, x1, y1, blink_hidden);
    SDL_UnlockSurface(state.surface);
    Present();
}

// The phase comes from the clock alone: hidden for ticks 0 to 249, visible for 250 to 499, and so
// on, a full cycle every 500 ms.
bool BlinkHidden() {
    return (SDL_GetTicks() / kBlinkPeriodMs) % 2 == 0;
}

void ReleaseVideo() {
    state.shown_valid = false;
    state.texture_valid = false;
    state.buffer.reset();
    if (state.texture != nullptr) {
        SDL_DestroyTexture(state.texture);
        state.texture = nullptr;
    }
    if (state.surface != nullptr) {
        SDL_FreeSurface(state.surface);
        state.surface = nullptr;
    }
    if (state.renderer != nullptr) {
        SDL_DestroyRenderer(state.renderer);
        state.renderer = nullptr;
    }
    if (state.window != nullptr) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
    state.font = nullptr;
}

// The match is exact and case-sensitive. A null name finds nothing, so an unset environment
// variable or a missing override can be passed straight in.
const tui_font_t *FindFont(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const tui_font_t &font : kFonts) {
        if (std::strcmp(font.name, name) == 0) {
            return &font;
        }
    }
    return nullptr;
}

// Judges by display 0. If its mode can't be read, the high-DPI request is returned, which TUI_Init
// settles once the window's real output size is known.
const tui_font_t *AutomaticFont() {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) {
        return &kFonts[kFontNormalHighDPI];
    }
    int dpi = 0;
    int have_dpi = PLAT_GetHorizontalDPI(&dpi);
    return TUI_ChooseFont(nullptr, mode.w, mode.h, have_dpi ? &dpi : nullptr);
}

// SDL falls back to drivers that show nothing when it finds no display; the
// UI would then wait for keys no one can press. Asked for by name (tests,
// a video_driver setting), such a driver is what the caller wants.
bool DisplayFound() {
    const char *asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && asked[0] != '\0') {
        return true;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return false;
    }
    for (const char *invisible : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver, invisible) == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

// The order of the tests decides: a named font wins over everything, and a display that is too
// small gets the small font even at a high density. Without a density both dimensions must be
// large enough, so 3840 x 1080 still gets "normal-highdpi".
const tui_font_t *TUI_ChooseFont(const char *override_name, int display_w, int display_h,
                                 const int *dpi) {
    const tui_font_t *font = FindFont(override_name);
    if (font != nullptr) {
        return font;
    }
    if (display_w < kMinNormalDisplayW || display_h < kMinNormalDisplayH) {
        return &kFonts[kFontSmall];
    }
    if (dpi != nullptr) {
        return &kFonts[*dpi >= kLargeFontDPI ? kFontLarge : kFontNormalHighDPI];
    }
    if (display_w >= kLargeDisplayW && display_h >= kLargeDisplayH) {
        return &kFonts[kFontLarge];
    }
    return &kFonts[kFontNormalHighDPI];
}

// Turns the high-DPI request into a font with glyph data, so the entry with null data doesn't
// reach the renderer. A 640 x 400 window with two pixels per point has a 1280 x 800 output and
// gets the large font; with one pixel per point it gets the normal one.
const tui_font_t *TUI_ResolveHighDPIFont(const tui_font_t *font, bool highdpi_window, int output_w,
                                         int output_h) {
    if (highdpi_window && output_w >= kLargeOutputW && output_h >= kLargeOutputH) {
        return &kFonts[kFontLarge];
    }
    if (font == &kFonts[kFontNormalHighDPI]) {
        return &kFonts[kFontNormal];
    }
    return font;
}

int TUI_Init() {
    if (state.buffer != nullptr) {
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        return 0;
    }
    if (!DisplayFound()) {
        const std::string driver = SDL_GetCurrentVideoDriver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("No display found (SDL fell back to its \"%s\" video driver, which shows "
                     "nothing; is DISPLAY or WAYLAND_DISPLAY set?)",
                     driver.c_str());
        return 0;
    }

    const tui_font_t *font = FindFont(SDL_getenv("TALLOWMERE_FONT"));
    if (font == nullptr) {
        font = AutomaticFont();
    }
    state.screen_w = TUI_SCREEN_W * font->w;
    state.screen_h = TUI_SCREEN_H * font->h;

    Uint32 flags = font == &kFonts[kFontNormalHighDPI] ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
    state.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    state.screen_w, state.screen_h, flags);
    if (state.window != nullptr) {
        state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (state.renderer == nullptr) {
            state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (state.renderer == nullptr) {
        ReleaseVideo();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }

    int output_w = 0;
    int output_h = 0;
    bool highdpi = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_ALLOW_HIGHDPI) != 0;
    if (SDL_GetRendererOutputSize(state.renderer, &output_w, &output_h) != 0) {
        output_w = 0;
        output_h = 0;
    }
    font = TUI_ResolveHighDPIFont(font, highdpi, output_w, output_h);
    state.font = font;

    state.palette = kDefaultPalette;
    state.surface =
        SDL_CreateRGBSurface(0, TUI_SCREEN_W * font->w, TUI_SCREEN_H * font->h, 8, 0, 0, 0, 0);
    if (state.surface != nullptr) {
        SDL_LockSurface(state.surface);
        SDL_SetPaletteColors(state.surface->format->palette, state.palette.data(), 0, 16);
        SDL_UnlockSurface(state.surface);
        state.buffer.reset(new (std::nothrow) unsigned char[TUI_SCREEN_BYTES]());
        UpdateTextureColors();
        // Made again at the first frame should this fail.
        MakeTexture();
    }
    if (state.buffer == nullptr) {
        ReleaseVideo();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    // SDL starts text input with the video subsystem; it stays off until
    // the input layer's text mode asks for it (an active input method would
    // swallow key presses).
    SDL_StopTextInput();
    return 1;
}

void TUI_Shutdown() {
    if (state.buffer == nullptr) {
        return;
    }
    TUI_Notify({TUI_NOTICE_SHUTDOWN});
    ReleaseVideo();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TUI_SetPaletteColor(int index, int red, int green, int blue) {
    if (index < 0 || index >= static_cast<int>(state.palette.size())) {
        return;
    }
    state.palette[index] = {static_cast<Uint8>(red), static_cast<Uint8>(green),
                            static_cast<Uint8>(blue), 255};
    if (state.surface != nullptr) {
        SDL_SetPaletteColors(state.surface->format->palette, &state.palette[index], index, 1);
    }
    // The surface keeps its colour indexes; the texture is made anew from
    // them with the new colour.
    UpdateTextureColors();
    state.texture_valid = false;
    TUI_InvalidateScreen();
}

// The buffer stays owned here; the pointer is dead after TUI_Shutdown.
unsigned char *TUI_GetScreenData() {
    return state.buffer.get();
}

void TUI_UpdateScreenArea(int x, int y, int w, int h) {
    if (state.buffer == nullptr) {
        return;
    }
    int x0 = SDL_clamp(x, 0, TUI_SCREEN_W);
    int x1 = SDL_clamp(x + w, 0, TUI_SCREEN_W);
    int y0 = SDL_clamp(y, 0, TUI_SCREEN_H);
    int y1 = SDL_clamp(y + h, 0, TUI_SCREEN_H);
    // A negative size is an empty area, not one reaching backwards.
    x1 = std::max(x1, x0);
    y1 = std::max(y1, y0);
    bool blink_hidden = BlinkHidden();
    bool whole = x0 == 0 && y0 == 0 && x1 == TUI_SCREEN_W && y1 == TUI_SCREEN_H;
    // The copy of the cells shown stays true for the area's cells as long
    // as the rest was rendered in the same blink phase.
    if (whole || (state.shown_valid && state.shown_blink_hidden == blink_hidden)) {
        for (int row = y0; row < y1; ++row) {
            const size_t offset = static_cast<size_t>(row * TUI_SCREEN_W + x0) * 2;
            std::memcpy(state.shown.data() + offset, state.buffer.get() + offset,
                        static_cast<size_t>(x1 - x0) * 2);
        }
        state.shown_blink_hidden = blink_hidden;
        state.shown_valid = true;
    } else {
        state.shown_valid = false;
    }
    RenderAndPresent(x0, y0, x1, y1, blink_hidden);
}

void TUI_UpdateScreen() {
    TUI_UpdateScreenArea(0, 0, TUI_SCREEN_W, TUI_SCREEN_H);
}

int TUI_UpdateScreenIfChanged() {
    if (state.buffer == nullptr) {
        return 0;
    }
    if (!state.shown_valid) {
        TUI_UpdateScreen();
        return 1;
    }
    // The smallest rectangle holding every cell that would look different:
    // another character or attribute, or a blinking cell in a new phase.
    const bool blink_hidden = BlinkHidden();
    const bool phase_changed = blink_hidden != state.shown_blink_hidden;
    int x0 = TUI_SCREEN_W;
    int y0 = TUI_SCREEN_H;
    int x1 = 0;
    int y1 = 0;
    const unsigned char *now = state.buffer.get();
    const unsigned char *shown = state.shown.data();
    for (int row = 0; row < TUI_SCREEN_H; ++row) {
        const size_t offset = static_cast<size_t>(row * TUI_SCREEN_W) * 2;
        if (!phase_changed && std::memcmp(now + offset, shown + offset, TUI_SCREEN_W * 2) == 0) {
            continue;
        }
        for (int column = 0; column < TUI_SCREEN_W; ++column) {
            const unsigned char *a = now + offset + column * 2;
            const unsigned char *b = shown + offset + column * 2;
            bool differs =
                a[0] != b[0] || a[1] != b[1] || (phase_changed && ((a[1] | b[1]) & 0x80) != 0);
            if (differs) {
                x0 = std::min(x0, column);
                x1 = std::max(x1, column + 1);
                y0 = std::min(y0, row);
                y1 = row + 1;
            }
        }
    }
    if (x1 <= x0) {
        // Nothing looks different; a blink phase without blinking cells
        // needs no frame either.
        state.shown_blink_hidden = blink_hidden;
        return 0;
    }
    if (phase_changed) {
        // The area update keeps the copy true only within one phase.
        std::memcpy(state.shown.data(), now, TUI_SCREEN_BYTES);
        state.shown_blink_hidden = blink_hidden;
        RenderAndPresent(x0, y0, x1, y1, blink_hidden);
        return 1;
    }
    TUI_UpdateScreenArea(x0, y0, x1 - x0, y1 - y0);
    return 1;
}

void TUI_InvalidateScreen() {
    state.shown_valid = false;
}

void TUI_ResetScreenTexture() {
    if (state.texture != nullptr) {
        SDL_DestroyTexture(state.texture);
        state.texture = nullptr;
    }
    state.texture_valid = false;
    state.shown_valid = false;
}

bool TUI_ScreenHasBlink() {
    if (state.buffer == nullptr) {
        return false;
    }
    // Starts at 1 and steps by 2 to visit only the attribute bytes; a glyph number of 128 or more
    // has the same bit set without blinking.
    for (int i = 1; i < TUI_SCREEN_BYTES; i += 2) {
        if ((state.buffer[i] & 0x80) != 0) {
            return true;
        }
    }
    return false;
}

void TUI_SetWindowTitle(const char *title) {
    if (state.window != nullptr) {
        SDL_SetWindowTitle(state.window, title);
    }
}

SDL_Window *TUI_GetSDLWindow() {
    return state.window;
}

const tui_font_t *TUI_GetFont() {
    return state.font;
}

const tui_font_t *TUI_GetFontTable(int *count) {
    if (count != nullptr) {
        *count = static_cast<int>(SDL_arraysize(kFonts));
    }
    return kFonts;
}

// Either pointer may be null. Both sizes are 0 before the first start-up and keep their last
// values after shutdown.
void TUI_GetScreenSize(int *screen_w, int *screen_h) {
    if (screen_w != nullptr) {
        *screen_w = state.screen_w;
    }
    if (screen_h != nullptr) {
        *screen_h = state.screen_h;
    }
}

// The surface is still owned here and is freed by TUI_Shutdown.
SDL_Surface *TUI_GetScreenSurface() {
    return state.surface;
}
