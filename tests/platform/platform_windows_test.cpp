// The Windows branches of the platform layer, run under Wine: registry reads,
// starting a program with CreateProcessW, the executable's folder and the
// per-user folder. Tests that change the machine (the registry, the user's
// application-data folder) run only under Wine, whose prefix is the test
// run's own.
#if defined(_WIN32)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_files.h"
#include "platform/platform_paths.h"
#include "platform/platform_process.h"
#include "platform/platform_registry.h"
#include "support/test_scope.h"
#include "support/test_windows.h"

namespace fs = std::filesystem;

namespace {

// A registry key of the test's own under HKEY_LOCAL_MACHINE, in one view of
// the registry (32-bit unless told otherwise), deleted with everything in it
// at the end.
class ScopedRegistryKey {
  public:
    explicit ScopedRegistryKey(std::string path, REGSAM view = KEY_WOW64_32KEY)
        : path_(std::move(path)), view_(view) {
        created_ =
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS | view_, nullptr, &key_, nullptr) == ERROR_SUCCESS;
    }
    ~ScopedRegistryKey() {
        if (created_) {
            RegDeleteTreeA(key_, nullptr);
            RegCloseKey(key_);
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), view_, 0);
        }
    }
    ScopedRegistryKey(const ScopedRegistryKey &) = delete;
    ScopedRegistryKey &operator=(const ScopedRegistryKey &) = delete;

    bool created() const { return created_; }
    const std::string &path() const { return path_; }
    // Stores exactly `size` bytes of data, so a value may lack its NUL.
    bool Set(const char *name, DWORD type, const void *data, DWORD size) {
        return RegSetValueExA(key_, name, 0, type, static_cast<const BYTE *>(data), size) ==
               ERROR_SUCCESS;
    }
    bool Set(const char *name, const std::string &text) {
        return Set(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    // Wide text, as the installers store it.
    bool SetWide(const wchar_t *name, const std::wstring &text) {
        return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
    }

  private:
    std::string path_;
    REGSAM view_;
    HKEY key_ = nullptr;
    bool created_ = false;
};

std::string TestKeyPath(const char *name) {
    return "Software\\Quillvane Tests\\" + std::to_string(GetCurrentProcessId()) + "\\" + name;
}

TEST(WindowsRegistry, ReadsPlainStringValuesOnly) {
    QV_REQUIRE_WINE();
    ScopedRegistryKey key(TestKeyPath("types"));
    ASSERT_TRUE(key.created());
    const char plain[] = "C:\\Program Files\\Steam";
    const char unterminated[] = "D:\\Games"; // stored without its NUL
    const char expandable[] = "%ProgramFiles%\\Steam";
    const DWORD number = 7;
    ASSERT_TRUE(key.Set("plain", REG_SZ, plain, sizeof(plain)));
    ASSERT_TRUE(key.Set("unterminated", REG_SZ, unterminated, sizeof(unterminated) - 1));
    ASSERT_TRUE(key.Set("empty", REG_SZ, "", 1));
    ASSERT_TRUE(key.Set("no bytes", REG_SZ, "", 0));
    ASSERT_TRUE(key.Set("expandable", REG_EXPAND_SZ, expandable, sizeof(expandable)));
    ASSERT_TRUE(key.Set("number", REG_DWORD, &number, sizeof(number)));

    const struct {
        const char *value;
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", plain},
        {"unterminated", "D:\\Games"},
        {"empty", ""},
        {"no bytes", ""},
        // Only plain strings name folders; an expandable one is not read.
        {"expandable", std::nullopt},
        {"number", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReadRegistryString(REGISTRY_LOCAL_MACHINE, key.path().c_str(), c.value),
                  c.expected)
            << c.value;
    }
    EXPECT_EQ(
        ReadRegistryString(REGISTRY_LOCAL_MACHINE, (key.path() + "\\missing").c_str(), "plain"),
        std::nullopt);
}

// Values are read as the wide text they are stored as, whatever the user's
// code page: the ANSI reading gave bytes that are no UTF-8, and a crash.
TEST(WindowsRegistry, ReadsTextOutsideAsciiAsUtf8) {
    QV_REQUIRE_WINE();
    ScopedRegistryKey key(TestKeyPath("wide"));
    ASSERT_TRUE(key.created());
    ASSERT_TRUE(key.SetWide(L"InstallPath", L"C:\\Pr\u00f6gram Files\\Steam"));
    ASSERT_TRUE(key.SetWide(L"PATH", L"C:\\GOG G\u00e4mes\\\u65e5\u672c\U0001F47E"));
    ASSERT_TRUE(key.SetWide(L"lone", std::wstring(L"C:\\") + wchar_t(0xD800)));
    ASSERT_TRUE(key.SetWide(L"V\u00e4rde", L"named outside ASCII"));

    const struct {
        const char *value;
        std::optional<std::string> expected;
        bool unusable;
    } cases[] = {
        {"InstallPath", "C:\\Pr\xC3\xB6gram Files\\Steam", false},
        {"PATH", "C:\\GOG G\xC3\xA4mes\\\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x91\xBE", false},
        // An unpaired surrogate has no UTF-8 form: skipped, and said so.
        {"lone", std::nullopt, true},
        {"V\xC3\xA4rde", "named outside ASCII", false},
        {"missing", std::nullopt, false},
    };
    for (const auto &c : cases) {
        bool unusable = !c.unusable;
        EXPECT_EQ(
            ReadRegistryString(REGISTRY_LOCAL_MACHINE, key.path().c_str(), c.value, &unusable),
            c.expected)
            << c.value;
        EXPECT_EQ(unusable, c.unusable) << c.value;
    }
}

// The games' installers are 32-bit programs: what they recorded is in the
// 32-bit view, which a 64-bit build sees only when it asks for that view.
TEST(WindowsRegistry, ReadsTheViewOfA32BitProgram) {
    QV_REQUIRE_WINE();
    ScopedRegistryKey only32(TestKeyPath("only in the 32-bit view"), KEY_WOW64_32KEY);
    ScopedRegistryKey only64(TestKeyPath("only in the 64-bit view"), KEY_WOW64_64KEY);
    ASSERT_TRUE(only32.created());
    ASSERT_TRUE(only64.created());
    ASSERT_TRUE(only32.Set("InstallPath", "C:\\Program Files (x86)\\Steam"));
    ASSERT_TRUE(only64.Set("InstallPath", "C:\\Program Files\\Steam"));

    EXPECT_EQ(ReadRegistryString(REGISTRY_LOCAL_MACHINE, only32.path().c_str(), "InstallPath"),
              "C:\\Program Files (x86)\\Steam");
#if defined(_WIN64)
    // The two views are apart only for a 64-bit program (and the prefix).
    HKEY probe = nullptr;
    ASSERT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, only32.path().c_str(), 0,
                            KEY_READ | KEY_WOW64_64KEY, &probe),
              ERROR_SUCCESS)
        << "the 32-bit key shows in the 64-bit view too";
    EXPECT_EQ(ReadRegistryString(REGISTRY_LOCAL_MACHINE, only64.path().c_str(), "InstallPath"),
              std::nullopt);
#endif
}

class WindowsProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        // Spaces and letters outside ASCII in the engine's folder.
        engine_dir_ = temp_.File("Spiele und Sp\xC3\xA4\xC3\x9F"
                                 "e \xE6\x97\xA5\xE6\x9C\xAC");
        fs::create_directories(qv_test::FromUtf8(engine_dir_));
        engine_ = engine_dir_ + "\\quillvane-doom.exe";
        fs::copy_file(fs::absolute(QV_STAND_IN_ENGINE), qv_test::FromUtf8(engine_),
                      fs::copy_options::overwrite_existing);
        out_ = temp_.File("args.out");
        qv_test::SetWideEnv("QV_ENGINE_OUT", out_);
    }
    void TearDown() override {
        qv_test::SetEnvVar("QV_ENGINE_OUT", nullptr);
        qv_test::SetEnvVar("QV_ENGINE_STATUS", nullptr);
    }

    // What the engine received, one entry per argument.
    std::vector<std::string> Received() const {
        std::string text = temp_.Read("args.out");
        std::vector<std::string> args;
        size_t start = 0;
        for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
            args.push_back(text.substr(start, end - start));
        }
        return args;
    }

    qv_test::TempDir temp_{"qv-process"};
    std::string engine_dir_;
    std::string engine_;
    std::string out_;
};

TEST_F(WindowsProcess, ArgumentsArriveIntactAndTheExitCodeReturns) {
    const std::vector<std::string> args = {
        "",
        "@C:\\Temp\\quillvanQ1w2e3.rsp",
        "with space",
        "\"quoted\"",
        "in\"side",
        "trailing\\",
        "C:\\My Games\\",
        "back\\slash\\\\\"quote",
        "\\\\server\\share",
        "&|^%PATH%<>!",
        "tab\there",
        "\xC3\xBCn\xC3\xAF"
        "c\xC3\xB8"
        "d\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
    };
    qv_test::SetEnvVar("QV_ENGINE_STATUS", "42");
    plat_process_result_t result = PLAT_RunProcess(engine_, args);
    EXPECT_EQ(result.exit_code, 42) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(Received(), args);

    qv_test::SetEnvVar("QV_ENGINE_STATUS", "0");
    result = PLAT_RunProcess(engine_, {});
    EXPECT_EQ(result.exit_code, 0) << result.error;
    EXPECT_EQ(Received(), std::vector<std::string>{});
}

TEST_F(WindowsProcess, AMissingProgramIsReported) {
    const plat_process_result_t result = PLAT_RunProcess(engine_dir_ + "\\missing.exe", {"x"});
    EXPECT_EQ(result.exit_code, -1);
    EXPECT_NE(result.error, "");
    EXPECT_FALSE(fs::exists(qv_test::FromUtf8(out_)));
    const plat_process_result_t bad = PLAT_RunProcess("C:\\bad\xFF.exe", {});
    EXPECT_EQ(bad.exit_code, -1);
    EXPECT_NE(bad.error, "");
}

TEST(WindowsFolders, ConfigurationLivesBesideTheExecutable) {
    std::optional<std::string> dir = PLAT_GetExecutableDir();
    ASSERT_TRUE(dir.has_value());
    EXPECT_NE(dir->back(), '\\');
    // The stand-in engine is built into the test program's own folder.
    EXPECT_TRUE(
        fs::equivalent(qv_test::FromUtf8(*dir), fs::absolute(QV_STAND_IN_ENGINE).parent_path()))
        << *dir;
    // The test's folder takes new files, as an unpacked zip's does. A game
    // name of the test's own: the Wine prefix is shared by parallel tests.
    const std::string game = "beside-" + std::to_string(GetCurrentProcessId());
    const plat_config_dir_t choice = PLAT_ChooseConfigDir(*dir + "\\", game.c_str());
    EXPECT_EQ(choice.dir, *dir + "\\");
    EXPECT_FALSE(choice.per_user);
    if (const char *app_data = std::getenv("APPDATA")) {
        EXPECT_FALSE(fs::exists(fs::path(app_data) / "Quillvane" / game));
    }
}

TEST(WindowsFolders, PerUserFolderIsInTheApplicationData) {
    QV_REQUIRE_WINE();
    const char *app_data = std::getenv("APPDATA");
    ASSERT_NE(app_data, nullptr);
    std::optional<std::string> pref = PLAT_PrefPath();
    ASSERT_TRUE(pref.has_value());
    ASSERT_TRUE(pref->ends_with("\\quillvane-doom\\")) << *pref;
    const std::string folder = pref->substr(0, pref->size() - 1);
    EXPECT_TRUE(fs::equivalent(qv_test::FromUtf8(folder), fs::path(app_data) / "quillvane-doom"))
        << *pref;
    EXPECT_EQ(PLAT_PrefPath(), pref) << "an existing folder is no failure";
}

} // namespace
#endif
