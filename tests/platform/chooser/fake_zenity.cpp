// A stand-in for zenity and kdialog: writes its arguments, each followed by
// a zero byte, to the file in QV_FAKE_ZENITY_RECORD, prints
// QV_FAKE_ZENITY_OUTPUT and exits with the status in QV_FAKE_ZENITY_STATUS
// (0 when unset). QV_FAKE_ZENITY_MODE makes it misbehave as real helpers
// have:
//   kdialog   reads arguments as kdialog does: one that begins with '-' and
//             is none of its options ends it with status 1 ("Unknown
//             options"), before any dialog
//   stubborn  ignores SIGTERM and ends only after a minute, by itself (its
//             pid goes to RECORD.pid)
//   orphan    leaves a child of its own holding the output open for a
//             minute (the child's pid goes to RECORD.pid), then ends
//   flood     prints nearly 8 MiB of lines, more than any list of names
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char **environ;

namespace {

void WritePid(pid_t pid) {
    if (const char *record = std::getenv("QV_FAKE_ZENITY_RECORD")) {
        if (FILE *file = std::fopen((std::string(record) + ".pid").c_str(), "w")) {
            std::fprintf(file, "%d\n", static_cast<int>(pid));
            std::fclose(file);
        }
    }
}

bool KnownKdialogOption(const char *arg) {
    for (const char *option : {"--title", "--attach", "--getopenfilename", "--getexistingdirectory",
                               "--multiple", "--separate-output"}) {
        if (std::strcmp(arg, option) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    const char *mode_text = std::getenv("QV_FAKE_ZENITY_MODE");
    const std::string mode = mode_text != nullptr ? mode_text : "";
    if (argc == 2 && std::strcmp(argv[1], "--hold") == 0) {
        sleep(60); // the orphan's child: holds the inherited output
        return 0;
    }
    if (const char *record = std::getenv("QV_FAKE_ZENITY_RECORD")) {
        if (FILE *file = std::fopen(record, "wb")) {
            for (int i = 1; i < argc; ++i) {
                std::fputs(argv[i], file);
                std::fputc('\0', file);
            }
            std::fclose(file);
        }
    }
    if (mode == "kdialog") {
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == '-' && !KnownKdialogOption(argv[i])) {
                std::fprintf(stderr, "kdialog: Unknown options: %s\n", argv[i] + 1);
                return 1;
            }
        }
    }
    if (mode == "stubborn") {
        std::signal(SIGTERM, SIG_IGN);
        WritePid(getpid());
        alarm(60); // a test that regressed leaves nothing running for long
        for (;;) {
            pause();
        }
    }
    if (mode == "flood") {
        const char line[] = "/a/line/of/output/of/sixty/four/bytes/that/goes/on/and/on.wad\n";
        for (int i = 0; i < 8 * 1024 * 1024 / 64; ++i) {
            std::fputs(line, stdout);
        }
        return 0;
    }
    if (const char *output = std::getenv("QV_FAKE_ZENITY_OUTPUT")) {
        std::fputs(output, stdout);
        std::fflush(stdout);
    }
    if (mode == "orphan") {
        char hold[] = "--hold";
        char *child_argv[] = {argv[0], hold, nullptr};
        pid_t child = -1;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, child_argv, environ) == 0) {
            WritePid(child);
        }
    }
    const char *status = std::getenv("QV_FAKE_ZENITY_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
