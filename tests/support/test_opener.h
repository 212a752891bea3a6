// A stand-in for the desktop's handler of addresses and folders, for one
// scope. On Linux it is the stand-in engine (tests/platform/engine) as
// xdg-open, alone on PATH, so the real start of the handler is what runs;
// Windows's ShellExecute takes no such stand-in, so there the platform's
// test opener answers at once and nothing ever waits on a real handler.
// Test programs that use it define QV_STAND_IN_ENGINE.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_shell.h"
#include "support/test_scope.h"

namespace qv_test {

class ScopedOpener {
  public:
    // status: what the handler ends with (0 opened it); no value: there is
    // no handler at all.
    explicit ScopedOpener(std::optional<int> status)
        : path_("PATH", bin_.path()), out_("QV_ENGINE_OUT", (bin_ / "targets").c_str()),
          status_env_("QV_ENGINE_STATUS", std::to_string(status.value_or(0)).c_str()) {
#if defined(_WIN32)
        PLAT_SetShellOpenerForTest([this, status](const char *target) {
            if (!status) {
                return -1;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            targets_.emplace_back(target);
            return *status;
        });
#else
        if (status) {
            std::error_code error;
            std::filesystem::copy_file(std::filesystem::absolute(QV_STAND_IN_ENGINE),
                                       FromUtf8(bin_ / "xdg-open"),
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error) {
                ADD_FAILURE() << "cannot install the stand-in opener: " << error.message();
            }
        }
#endif
    }
    ~ScopedOpener() {
#if defined(_WIN32)
        PLAT_SetShellOpenerForTest(nullptr);
#endif
    }
    ScopedOpener(const ScopedOpener &) = delete;
    ScopedOpener &operator=(const ScopedOpener &) = delete;

    // The targets of the last time the handler ran (each time on Windows);
    // empty when it did not run.
    std::vector<std::string> Targets() const {
#if defined(_WIN32)
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
#else
        std::vector<std::string> targets;
        const std::string text = bin_.Read("targets");
        size_t start = 0;
        for (size_t end = text.find('\0'); end != std::string::npos;
             start = end + 1, end = text.find('\0', start)) {
            targets.push_back(text.substr(start, end - start));
        }
        return targets;
#endif
    }

  private:
    TempDir bin_{"qv-opener"};
    ScopedEnv path_;
    ScopedEnv out_;
    ScopedEnv status_env_;
#if defined(_WIN32)
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
#endif
};

} // namespace qv_test
