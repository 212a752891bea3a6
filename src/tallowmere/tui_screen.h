// Tallowmere screen layer: the 80x25 cell buffer, the 16-colour palette, the
// built-in bitmap fonts, and presentation of the buffer in one SDL window.
// Everything above (drawing, widgets, windows) writes into the buffer and asks
// this layer to present it.
#pragma once

struct SDL_Window;
struct SDL_Surface;

constexpr int TUI_SCREEN_W = 80;
constexpr int TUI_SCREEN_H = 25;

// One cell is two bytes: the glyph number (code page 437 order) and the
// attribute: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
constexpr int TUI_SCREEN_BYTES = TUI_SCREEN_W * TUI_SCREEN_H * 2;

// A bitmap font: 256 glyphs of w x h bits, bit i of a glyph is the pixel at
// column i % w, row i / w, packed least significant bit first with no padding
// between rows. Glyph c starts at byte c * w * h / 8. `data` is null only for
// the "normal-highdpi" request, which is not a real font.
struct tui_font_t {
    const char *name;
    const unsigned char *data;
    int w;
    int h;
};

// Starts SDL video, chooses the font (TALLOWMERE_FONT, else the display),
// creates window, renderer, surface and the zeroed screen buffer.
// Returns 1 on success, 0 on failure with SDL_GetError saying why; a
// driver that shows nothing (no display found) fails unless asked for.
int TUI_Init();

// Releases the screen buffer and surface and quits SDL's video subsystem.
void TUI_Shutdown();

// Replaces palette entry index (0-15); visible at the next presentation.
void TUI_SetPaletteColor(int index, int red, int green, int blue);

// The 4,000-byte cell buffer, or null before TUI_Init.
unsigned char *TUI_GetScreenData();

// Re-renders the cells of the rectangle (clipped to the screen) and presents
// the whole picture. The picture stays in one texture from frame to frame;
// only the rectangle is uploaded.
void TUI_UpdateScreenArea(int x, int y, int w, int h);
void TUI_UpdateScreen();

// As TUI_UpdateScreen, but only when the picture would differ from the one
// last presented: other cells, another blink phase with blinking cells on
// screen, or a palette or window change since. Only the smallest rectangle
// holding the cells that look different is rendered and uploaded. Returns 1
// when it presented. The main loop draws on every turn and presents through
// this.
int TUI_UpdateScreenIfChanged();

void TUI_SetWindowTitle(const char *title);
SDL_Window *TUI_GetSDLWindow();

// Toolkit internals (input layer, tests, benchmarks).

// The font in use after start-up ("small", "normal" or "large"), or null.
const tui_font_t *TUI_GetFont();

// The font table in the order names are matched: small, normal, large,
// normal-highdpi. `count` receives the number of entries.
const tui_font_t *TUI_GetFontTable(int *count);

// The font start-up picks: override_name when it names a font exactly, else
// "small" for a display under 640 x 480, else "large" at 144 dpi or more, else
// "normal-highdpi". With dpi null (the density is unknown), a display of at
// least 2560 x 1600 gets "large" and a smaller one "normal-highdpi".
const tui_font_t *TUI_ChooseFont(const char *override_name, int display_w, int display_h,
                                 const int *dpi);

// The font after the window exists: "large" when the window allows high-DPI
// output and the renderer's output is at least 1280 x 800 pixels, else
// "normal" for the "normal-highdpi" request, else the font unchanged.
const tui_font_t *TUI_ResolveHighDPIFont(const tui_font_t *font, bool highdpi_window, int output_w,
                                         int output_h);

// Window size in points as requested at creation, before any high-DPI
// upgrade; the mouse cell mapping uses it.
void TUI_GetScreenSize(int *screen_w, int *screen_h);

// The 8-bit paletted surface the cells are rendered into (what is presented,
// centred in the renderer's output). Null before TUI_Init.
SDL_Surface *TUI_GetScreenSurface();

// Forgets the picture last presented, so the next TUI_UpdateScreenIfChanged
// presents: the window's contents may be gone (exposed, resized, a lost
// render target).
void TUI_InvalidateScreen();

// The renderer lost its textures (a device reset): the next presentation
// makes the screen's texture anew and fills it whole.
void TUI_ResetScreenTexture();

// Whether any cell has its blink bit set.
bool TUI_ScreenHasBlink();
