// libFuzzer target: the loose-file pass over a command line of dropped
// files, the demo-header check reading real files among them. Whatever the
// arguments, the pass either leaves the command line as it was or keeps
// every argument exactly once and only adds its four parameters, each at
// most once and followed by what it stands for.
//
// Input: arguments separated by NUL bytes. An argument starting with 0x01 is
// a file's content, written to a scratch file whose path becomes the
// argument (0x01 0x02 ...: named .lmp, else .wad, .deh or other by the
// second byte); one starting with 0x02 names a scratch file (a FIFO
// "fifo.lmp" is among them); anything else is taken as it is, but an
// absolute path ending in ".lmp" is moved into the scratch folder so the
// demo check reads nothing outside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/m_argv.h"
#include "base/m_dropped.h"
#include "base/m_misc.h"
#include "fuzz_scratch.h"
#include "gamedata/iwad.h"

namespace {

const std::string &Scratch() {
    static const std::string dir = [] {
        std::string made = FuzzScratchDir("dropped-fuzz");
        // Reading this one's header the usual way would wait for ever.
        if (mkfifo((made + "/fifo.lmp").c_str(), 0600) != 0) {
            std::abort();
        }
        return made;
    }();
    return dir;
}

bool EndsWithLmp(std::string name) {
    M_MakeLowerCase(name);
    return M_HasSuffix(name, ".lmp");
}

std::string WithoutSlashes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '/'), text.end());
    return text.empty() || text == "." || text == ".." ? "x" : text;
}

bool IsParameter(const std::string &arg) {
    return arg == "-iwad" || arg == "-merge" || arg == "-deh" || arg == "-playdemo";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string &dir = Scratch();
    std::vector<std::string> args = {"prog"};
    std::string piece;
    int written = 0;
    auto take = [&] {
        if (!piece.empty() && piece[0] == '\x01') {
            static const char *const kExtensions[] = {".lmp", ".wad", ".deh", ".txt"};
            const char *extension =
                kExtensions[piece.size() > 1 ? static_cast<unsigned char>(piece[1]) % 4 : 0];
            const std::string path = dir + "/file" + std::to_string(written++) + extension;
            FILE *file = std::fopen(path.c_str(), "wb");
            if (file == nullptr) {
                std::abort();
            }
            std::fwrite(piece.data() + 1, 1, piece.size() - 1, file);
            std::fclose(file);
            args.push_back(path);
        } else if (!piece.empty() && piece[0] == '\x02') {
            args.push_back(dir + "/" + WithoutSlashes(piece.substr(1)));
        } else if (!piece.empty() && piece[0] == '/' && EndsWithLmp(piece)) {
            args.push_back(dir + "/" + WithoutSlashes(piece));
        } else {
            args.push_back(piece);
        }
        piece.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            take();
        } else {
            piece += static_cast<char>(data[i]);
        }
    }
    take();

    myargv = args;
    M_ConvertLooseFiles(IsIwadFileName);

    if (myargv == args) {
        return 0;
    }
    if (myargv.empty() || myargv[0] != "prog") {
        std::abort();
    }
    // Every argument kept exactly once; only the parameters are new.
    std::map<std::string, int> balance;
    for (std::size_t i = 1; i < args.size(); ++i) {
        ++balance[args[i]];
    }
    std::map<std::string, int> parameters;
    for (std::size_t i = 1; i < myargv.size(); ++i) {
        if (IsParameter(myargv[i])) {
            if (++parameters[myargv[i]] > 1 || i + 1 == myargv.size() ||
                IsParameter(myargv[i + 1])) {
                std::abort(); // twice, or standing for nothing
            }
        } else {
            --balance[myargv[i]];
        }
    }
    for (const auto &[arg, count] : balance) {
        if (count != 0) {
            std::abort();
        }
    }
    // One IWAD and one demo at most.
    for (const char *single : {"-iwad", "-playdemo"}) {
        const auto at = std::find(myargv.begin(), myargv.end(), std::string(single));
        if (at != myargv.end() && at + 2 != myargv.end() && !IsParameter(*(at + 2))) {
            std::abort();
        }
    }
    return 0;
}
