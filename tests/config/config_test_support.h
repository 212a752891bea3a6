// Helpers shared by the configuration store tests: a private folder per test
// (also used as XDG_DATA_HOME, so the user's real folders are never touched),
// a clean store and command line, and whole-file reading and writing.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>

#include "base/m_argv.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "support/test_scope.h"

inline std::string ReadWholeFile(const std::string &path) {
    std::ifstream in(qv_test::FromUtf8(path), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A configuration file the program wrote, with "\n" for each line end. On
// Windows the program writes CRLF, as text mode there does; a bare "\n"
// there is a fault.
inline std::string ReadSavedFile(const std::string &path) {
    std::string text = ReadWholeFile(path);
#if defined(_WIN32)
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            ADD_FAILURE() << path << ": a line ends in LF alone at byte " << i;
        }
        lines += text[i];
    }
    return lines;
#else
    return text;
#endif
}

inline void WriteWholeFile(const std::string &path, const std::string &contents) {
    std::ofstream out(qv_test::FromUtf8(path), std::ios::binary);
    out << contents;
}

inline std::string FixturePath(const std::string &name) {
    return std::string(QV_TEST_SOURCE_DIR) + "/fixtures/" + name;
}

using qv_test::ScopedEnv;

class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        xdg_.emplace("XDG_DATA_HOME", (dir_ + "/xdg").c_str());
        SetArgs({});
        M_UnbindAllVariables();
        CTL_ResetDefaults();
        config_dir = dir_ + "/";
        M_SetConfigFilenames("default.cfg", "quillvane-doom.cfg");
    }
    void TearDown() override {
        M_UnbindAllVariables();
        CTL_ResetDefaults();
        xdg_.reset();
    }

    // The command line after the program name; -nogui keeps fatal errors off
    // the screen.
    static void SetArgs(std::initializer_list<std::string> args) {
        myargv = {"quillvane-setup", "-nogui"};
        myargv.insert(myargv.end(), args.begin(), args.end());
    }

    std::string File(const std::string &name) const { return dir_ + "/" + name; }
    std::string MainFile() const { return File("default.cfg"); }
    std::string ExtraFile() const { return File("quillvane-doom.cfg"); }

    // Writes the main file, loads, and returns what saving writes back.
    std::string LoadMain(const std::string &contents) {
        WriteWholeFile(MainFile(), contents);
        ::testing::internal::CaptureStdout();
        M_LoadConfig();
        ::testing::internal::GetCapturedStdout();
        return contents;
    }
    std::string SaveAndReadMain() {
        EXPECT_TRUE(M_SaveConfig());
        return ReadSavedFile(MainFile());
    }

    qv_test::TempDir temp_{"qv-config"};
    const std::string &dir_ = temp_.path();
    std::optional<ScopedEnv> xdg_;
};
