// A stand-in for the desktop's file chooser in UI tests: it keeps each
// request and answers when the test says so, from a thread of its own as the
// real chooser does, then lets the main loop take the answer.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness/tui_harness.h"
#include "platform/platform_filechooser.h"

namespace th_chooser {

// Installed for its lifetime.
class FakeChooser {
  public:
    FakeChooser() {
        PLAT_SetFileChooserForTest([this](const plat_file_chooser_request_t &request, std::uint64_t,
                                          plat_file_chooser_done_t done) {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            done_.push_back(std::move(done));
        });
    }
    ~FakeChooser() { PLAT_SetFileChooserForTest(nullptr); }

    std::vector<plat_file_chooser_request_t> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Answers the latest request, then lets the main loop take the answer.
    void Answer(plat_file_chooser_result_t result) {
        plat_file_chooser_done_t done;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ASSERT_FALSE(done_.empty());
            done = done_.back();
        }
        std::thread([&] { done(result); }).join();
        TH_StepUntilIdle();
        TH_Step();
    }

  private:
    std::mutex mutex_;
    std::vector<plat_file_chooser_request_t> requests_;
    std::vector<plat_file_chooser_done_t> done_;
};

inline plat_file_chooser_result_t Chosen(std::vector<std::string> paths) {
    plat_file_chooser_result_t result;
    result.status = PLAT_CHOOSER_CHOSEN;
    result.paths = std::move(paths);
    return result;
}

inline plat_file_chooser_result_t Ended(plat_file_chooser_status_t status, const char *message) {
    plat_file_chooser_result_t result;
    result.status = status;
    result.message = message;
    return result;
}

} // namespace th_chooser
