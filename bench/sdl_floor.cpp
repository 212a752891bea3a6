// The least a program can do to show what the setup shows at start-up: start
// SDL video, open a window of the same size the same way (empty title,
// undefined position, no flags, a renderer with vsync or else the software
// one), and present one frame of an 8-bit paletted surface the size of the
// text screen. The benchmarks time and weigh the setup against it.
//
//   sdl_floor WIDTH HEIGHT [wait|blink]
//
// With "wait" it then waits for events until the window is closed, so that
// its memory can be read while it stands. With "blink" it blinks one 8 x 16
// rectangle (a text cursor) every 250 ms until closed, the least a program
// can do for it: one streaming texture, the rectangle's pixels uploaded, the
// texture copied and presented, and a sleep until the next phase.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBlinkPeriodMs = 250;
constexpr int kCursorW = 8;
constexpr int kCursorH = 16;

int Blink(SDL_Renderer *renderer, int width, int height) {
    SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_Rect cursor = {0, 0, width < kCursorW ? width : kCursorW,
                       height < kCursorH ? height : kCursorH};
    for (bool shown = true;; shown = !shown) {
        void *pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, &cursor, &pixels, &pitch) == 0) {
            for (int row = 0; row < cursor.h; ++row) {
                auto *out = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(pixels) + row * pitch);
                for (int column = 0; column < cursor.w; ++column) {
                    out[column] = shown ? 0xFFFFFFFFu : 0xFF000000u;
                }
            }
            SDL_UnlockTexture(texture);
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        const Uint32 next = (SDL_GetTicks() / kBlinkPeriodMs + 1) * kBlinkPeriodMs;
        SDL_Event event;
        for (Uint32 now = SDL_GetTicks(); now < next; now = SDL_GetTicks()) {
            if (SDL_WaitEventTimeout(&event, static_cast<int>(next - now)) == 1 &&
                event.type == SDL_QUIT) {
                SDL_DestroyTexture(texture);
                return 0;
            }
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT [wait]\n", argv[0]);
        return 64;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const bool wait = argc > 3 && std::strcmp(argv[3], "wait") == 0;
    const bool blink = argc > 3 && std::strcmp(argv[3], "blink") == 0;
    if (width <= 0 || height <= 0 || SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window *window =
        SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    SDL_Renderer *renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window != nullptr && renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Surface *surface = SDL_CreateRGBSurface(0, width, height, 8, 0, 0, 0, 0);
    if (renderer == nullptr || surface == nullptr) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_DestroyTexture(texture);

    SDL_Event event;
    if (blink) {
        return Blink(renderer, width, height);
    }
    while (wait && SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) {
            break;
        }
    }
    SDL_FreeSurface(surface);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
