// Opens the LAN server browser headless in a process of its own and prints
// the window's lines once `rows` servers are listed or the search has found
// nothing. The browser tests start it inside network namespaces they made.
// A plain main on every system: SDL's entry glue is the program's business.
#define SDL_MAIN_HANDLED
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>

#include "net/net_test_support.h"
#include "setup/network/browser.h"
#include "setup/ui_test_support.h"

namespace {

constexpr int kMaxSteps = 20000;
constexpr std::uint32_t kStepMs = 20;

int ListedRows(const std::vector<std::string> &lines) {
    static const std::regex row("([*]?!? )?[0-9]+ms .*");
    int count = 0;
    for (const std::string &line : lines) {
        count += std::regex_match(line, row) ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ROWS\n", argv[0]);
        return 64;
    }
    const int rows = std::atoi(argv[1]);
    qvtest::UseTestEnvironment();
    if (!TH_Start()) {
        std::fprintf(stderr, "no toolkit: %s\n", SDL_GetError());
        return 3;
    }
    qvtest::ManualClock clock;
    OpenLANBrowser(nullptr, nullptr);
    std::vector<std::string> lines;
    bool done = false;
    for (int step = 0; step < kMaxSteps && !done; ++step) {
        setup_ui_test::Settle();
        lines = setup_ui_test::TopWindowLines();
        done = ListedRows(lines) >= rows ||
               setup_ui_test::FindText("No compatible servers found.").first >= 0;
        clock.Advance(kStepMs);
        // Past the periodic callback's period, and time for replies to land.
        std::this_thread::sleep_for(std::chrono::microseconds(1100));
    }
    for (const std::string &line : lines) {
        std::printf("%s\n", line.c_str());
    }
    TH_Stop();
    return done ? 0 : 2;
}
