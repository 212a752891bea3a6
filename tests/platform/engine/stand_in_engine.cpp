// A stand-in game engine for the tests that start one, on every system.
//
// With QV_ENGINE_OUT set it writes the arguments it received (as the system
// split its command line), each as UTF-8 followed by a NUL, to that file,
// and exits with the status QV_ENGINE_STATUS holds.
//
// With QV_ENGINE_RECORD naming a folder it records there, one file each,
// its program path ("program"), its argument count ("argc", with a line
// end) and arguments ("arg0", ...), the response file of an "@" first
// argument ("response") and the two configuration files that file names
// after -config and -extraconfig ("main.cfg", "extra.cfg"); it exits with
// the status QV_ENGINE_EXIT holds, or, where a process can be ended by a
// signal, kills itself when that is "signal".
#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path FromUtf8(const std::string &text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#if defined(_WIN32)
std::string ToUtf8(const wchar_t *text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return "";
    }
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back(); // the NUL
    return utf8;
}
#endif

std::optional<std::string> Env(const char *name) {
#if defined(_WIN32)
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t *value = _wgetenv(wide.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return ToUtf8(value);
#else
    const char *value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
#endif
}

std::optional<std::string> ReadAll(const std::string &path) {
    std::ifstream in(FromUtf8(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteAll(const std::filesystem::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int ExitStatus(const std::optional<std::string> &text) {
    return text ? std::atoi(text->c_str()) : 0;
}

// The path of a response-file line such as -config "C:\x\tmp.cfg".
std::optional<std::string> QuotedValue(const std::string &line, const std::string &option) {
    const std::string start = option + " \"";
    if (line.compare(0, start.size(), start) != 0 || line.size() < start.size() + 1 ||
        line.back() != '"') {
        return std::nullopt;
    }
    return line.substr(start.size(), line.size() - start.size() - 1);
}

int WriteArguments(const std::string &out_path, const std::vector<std::string> &args) {
    std::string all;
    for (size_t i = 1; i < args.size(); ++i) {
        all += args[i];
        all += '\0';
    }
    // Written beside and renamed, so a reader that waits for the file never
    // sees half of it.
    const std::filesystem::path out = FromUtf8(out_path);
    std::filesystem::path partial = out;
    partial += ".partial";
    if (!WriteAll(partial, all)) {
        return 101;
    }
    std::error_code error;
    std::filesystem::rename(partial, out, error);
    return error ? 101 : ExitStatus(Env("QV_ENGINE_STATUS"));
}

int Record(const std::string &folder, const std::vector<std::string> &args) {
    const std::filesystem::path out = FromUtf8(folder);
    WriteAll(out / "program", args[0]);
    WriteAll(out / "argc", std::to_string(args.size() - 1) + "\n");
    for (size_t i = 1; i < args.size(); ++i) {
        WriteAll(out / ("arg" + std::to_string(i - 1)), args[i]);
    }
    if (args.size() > 1 && !args[1].empty() && args[1][0] == '@') {
        if (std::optional<std::string> response = ReadAll(args[1].substr(1))) {
            WriteAll(out / "response", *response);
            std::istringstream lines(*response);
            std::string line;
            while (std::getline(lines, line)) {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                const struct {
                    const char *option;
                    const char *copy;
                } copies[] = {{"-config", "main.cfg"}, {"-extraconfig", "extra.cfg"}};
                for (const auto &c : copies) {
                    if (std::optional<std::string> path = QuotedValue(line, c.option)) {
                        if (std::optional<std::string> text = ReadAll(*path)) {
                            WriteAll(out / c.copy, *text);
                        }
                    }
                }
            }
        }
    }
    const std::optional<std::string> exit_text = Env("QV_ENGINE_EXIT");
#if !defined(_WIN32)
    if (exit_text && *exit_text == "signal") {
        kill(getpid(), SIGKILL);
    }
#endif
    return ExitStatus(exit_text);
}

int Run(const std::vector<std::string> &args) {
    if (std::optional<std::string> out = Env("QV_ENGINE_OUT")) {
        return WriteArguments(*out, args);
    }
    if (std::optional<std::string> folder = Env("QV_ENGINE_RECORD")) {
        return Record(*folder, args);
    }
    std::fprintf(stderr, "stand-in engine: neither QV_ENGINE_OUT nor QV_ENGINE_RECORD is set\n");
    return 100;
}

} // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t **argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        args.push_back(ToUtf8(argv[i]));
    }
    return Run(args);
}
#else
int main(int argc, char **argv) {
    return Run(std::vector<std::string>(argv, argv + argc));
}
#endif
