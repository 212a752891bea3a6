// Runs one LAN search in a process of its own and prints what it found, one
// "result" line per reported server, then "finished". The broadcast tests
// start it inside network namespaces they made.
#include <cstdio>
#include <cstring>

#include "base/m_argv.h"
#include "net/net_search.h"
#include "net_test_support.h"

int main(int argc, char **argv) {
    if (argc < 2 || std::strcmp(argv[1], "lan") != 0) {
        std::fprintf(stderr, "usage: %s lan [game arguments...]\n", argv[0]);
        return 64;
    }
    qvtest::UseTestEnvironment();
    for (int i = 2; i < argc; ++i) {
        myargv.emplace_back(argv[i]);
    }
    qvtest::ManualClock clock;
    NET_BeginLANSearch();
    std::vector<qvtest::Result> results;
    const bool ended = qvtest::RunSearchToEnd(clock, results);
    for (const qvtest::Result &r : results) {
        std::printf("result %s protocol=%d players=%u/%u ping=%d %s\n", r.address.c_str(),
                    r.info.protocol, r.info.player_count, r.info.player_limit, r.ping,
                    r.description.c_str());
    }
    std::printf("%s\n", ended ? "finished" : "unfinished");
    return ended ? 0 : 2;
}
