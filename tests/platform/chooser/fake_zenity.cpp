// A stand-in for zenity: writes its arguments, each followed by a zero byte,
// to the file in QV_FAKE_ZENITY_RECORD, prints QV_FAKE_ZENITY_OUTPUT and
// exits with the status in QV_FAKE_ZENITY_STATUS (0 when unset).
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (const char *record = std::getenv("QV_FAKE_ZENITY_RECORD")) {
        if (FILE *file = std::fopen(record, "wb")) {
            for (int i = 1; i < argc; ++i) {
                std::fputs(argv[i], file);
                std::fputc('\0', file);
            }
            std::fclose(file);
        }
    }
    if (const char *output = std::getenv("QV_FAKE_ZENITY_OUTPUT")) {
        std::fputs(output, stdout);
    }
    const char *status = std::getenv("QV_FAKE_ZENITY_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
