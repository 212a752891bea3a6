// Writes the program's icon as a PNG for the desktop's icon theme. The pixels
// come from the program itself, so the menu and the window show one picture.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "setup/core/setup_icon.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argc > 0 ? argv[0] : "iconpng");
        return 2;
    }
    // SDL only reads the pixels while it encodes them.
    SDL_Surface *surface = SDL_CreateRGBSurfaceFrom(
        const_cast<uint32_t *>(SetupIconPixels()), SETUP_ICON_W, SETUP_ICON_H, 32, SETUP_ICON_PITCH,
        0xff000000u, 0x00ff0000u, 0x0000ff00u, 0x000000ffu);
    if (surface == nullptr) {
        std::fprintf(stderr, "iconpng: %s\n", SDL_GetError());
        return 1;
    }
    const int saved = IMG_SavePNG(surface, argv[1]);
    SDL_FreeSurface(surface);
    if (saved != 0) {
        std::fprintf(stderr, "iconpng: cannot write %s: %s\n", argv[1], IMG_GetError());
        std::remove(argv[1]); // no half-written icon for the install to pick up
        return 1;
    }
    return 0;
}
