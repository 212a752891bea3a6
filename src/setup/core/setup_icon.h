// The program icon: 128 x 128 pixels of 32 bits, rows of 512 bytes from the
// top. Each pixel is a 32-bit value with red in the most significant byte,
// then green, blue, and alpha in the least significant byte (in memory on a
// little-endian machine: alpha, blue, green, red).
#pragma once

#include <cstdint>

struct SDL_Window;

constexpr int SETUP_ICON_W = 128;
constexpr int SETUP_ICON_H = 128;
constexpr int SETUP_ICON_PITCH = SETUP_ICON_W * 4;

// The pixels, drawn on first use and kept for the program's life.
const uint32_t *SetupIconPixels();

// Gives the window the icon; nothing happens when SDL cannot make the surface.
void SetSetupWindowIcon(SDL_Window *window);
