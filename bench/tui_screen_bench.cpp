// Cost of presenting the full text screen, against the floor of a bare
// texture upload and present of a surface of the same size.
//
// TUI_UpdateScreen renders 2,000 glyphs into the 8-bit surface, uploads the
// whole picture into the screen's streaming texture through the palette and
// presents it. The floor has SDL convert the 8-bit picture, uploads it into
// a streaming texture and presents it: what is left is drawing the cells.
// The desktop frame draws the whole desktop first, with Doom's main menu,
// the keyboard window and "Other keys" (the largest window) open.
// Run headless: the offscreen driver and the software renderer, without the
// threaded framebuffer rasteriser. At the end the medians and the ratio to
// the floor are printed per font.
#include "setup/controls/keyboard.h"
#include "setup/core/mainmenu.h"
#include "setup/core/mode.h"
#include "setup/core/startup.h"
#include "tallowmere/tallowmere.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

namespace {

bool StartWithFont(benchmark::State &state, const char *font) {
    setenv("TALLOWMERE_FONT", font, 1);
    if (TUI_Init() == 0) {
        state.SkipWithError(SDL_GetError());
        return false;
    }
    // A busy screen: every glyph, every colour pair, no blinking.
    unsigned char *screen = TUI_GetScreenData();
    for (int i = 0; i < TUI_SCREEN_W * TUI_SCREEN_H; ++i) {
        screen[i * 2] = static_cast<unsigned char>(i * 7);
        screen[i * 2 + 1] = static_cast<unsigned char>(i % 128);
    }
    return true;
}

void BM_UpdateScreen(benchmark::State &state, const char *font) {
    if (!StartWithFont(state, font)) {
        return;
    }
    for (auto _ : state) {
        TUI_UpdateScreen();
    }
    TUI_Shutdown();
}

void BM_DrawDesktop(benchmark::State &state) {
    if (!StartWithFont(state, "normal")) {
        return;
    }
    OpenMainMenu();
    OpenKeyboardWindow(nullptr, nullptr);
    OpenOtherKeysWindow(nullptr, nullptr);
    for (auto _ : state) {
        TUI_DrawDesktop();
    }
    TUI_CloseAllWindows();
    TUI_Shutdown();
}

// The least a full frame of the 8-bit picture costs: SDL converts it to the
// texture's format, the pixels go up into one streaming texture, which is
// copied and presented.
void BM_PresentFloor(benchmark::State &state, const char *font) {
    if (!StartWithFont(state, font)) {
        return;
    }
    TUI_UpdateScreen();
    SDL_Renderer *renderer = SDL_GetRenderer(TUI_GetSDLWindow());
    SDL_Surface *surface = TUI_GetScreenSurface();
    SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    SDL_Surface *converted =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (auto _ : state) {
        SDL_BlitSurface(surface, nullptr, converted, nullptr);
        SDL_UpdateTexture(texture, nullptr, converted->pixels, converted->pitch);
        SDL_RenderClear(renderer);
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        SDL_Rect dest = {(w - surface->w) / 2, (h - surface->h) / 2, surface->w, surface->h};
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        SDL_RenderPresent(renderer);
    }
    SDL_FreeSurface(converted);
    SDL_DestroyTexture(texture);
    TUI_Shutdown();
}

BENCHMARK_CAPTURE(BM_UpdateScreen, normal, "normal")->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PresentFloor, normal, "normal")->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawDesktop)
    ->Name("BM_DrawDesktop/other_keys")
    ->Repetitions(7)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpdateScreen, large, "large")->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PresentFloor, large, "large")->Repetitions(7)->Unit(benchmark::kMicrosecond);

// Console output plus a closing summary of medians and ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintSummary() const {
        std::printf("\nmedians (microseconds per frame) and ratio to the floor:\n");
        for (const char *font : {"normal", "large"}) {
            auto update = medians_.find(std::string("BM_UpdateScreen/") + font);
            auto floor = medians_.find(std::string("BM_PresentFloor/") + font);
            if (update == medians_.end() || floor == medians_.end()) {
                continue;
            }
            std::printf("  %-7s update %9.1f  floor %9.1f  ratio %.2f (goal <= 1.2)\n", font,
                        update->second, floor->second, update->second / floor->second);
        }
        auto desktop = medians_.find("BM_DrawDesktop/other_keys");
        auto floor = medians_.find("BM_PresentFloor/normal");
        if (desktop != medians_.end() && floor != medians_.end()) {
            std::printf(
                "  desktop with \"Other keys\" %9.1f  floor %9.1f  ratio %.2f (goal <= 1.2)\n",
                desktop->second, floor->second, desktop->second / floor->second);
        }
    }

  private:
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    // Doom's controls and settings, bound as the setup binds them.
    SetGame(&game_table[0]);
    BindAllVariables();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
