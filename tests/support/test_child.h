// Running part of a test in a process of its own, the same way on every
// system: the test program is started again with only the running test
// selected, runs that test from its start up to the same RunInChild call,
// and there runs the body and ends with its status. Whatever the body
// changes for good (a whole start-up binds the configuration for the rest
// of the process) stays in that process.
//
// What a test must do for it: reach the same call again from what it did
// before. Earlier RunInChild calls of the test return in the child what
// they returned here, and the test's folders (qv_test::TempDir) keep their
// names and contents until the run ends, so a loop over cases finds its
// earlier cases' files again.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_process.h"
#include "support/test_scope.h"

namespace qv_test {

namespace child_internal {

inline constexpr const char *kCallVariable = "QV_TEST_CHILD_CALL";
inline constexpr const char *kStatusesVariable = "QV_TEST_CHILD_STATUSES";
// A file the child makes when it did not come to its call: no exit status
// is free of the statuses a body may return.
inline constexpr const char *kNotReachedVariable = "QV_TEST_CHILD_NOT_REACHED";

// The call this process was started to run, in the test it runs: 0 in the
// test program that ctest started.
inline int ChildCall() {
    static const int call = [] {
        const char *text = std::getenv(kCallVariable);
        return text != nullptr ? std::atoi(text) : 0;
    }();
    return call;
}

inline std::vector<int> RecordedStatuses() {
    std::vector<int> statuses;
    const char *text = std::getenv(kStatusesVariable);
    if (text == nullptr) {
        return statuses;
    }
    std::string list(text);
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        statuses.push_back(std::atoi(list.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    return statuses;
}

inline std::string StatusList(const std::vector<int> &statuses) {
    std::string list;
    for (int status : statuses) {
        if (!list.empty()) {
            list += ',';
        }
        list += std::to_string(status);
    }
    return list;
}

// A child that finished its test without coming to its call must not end
// with a status the body might have returned.
class NotReachedGuard : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override {
        std::fprintf(stderr, "RunInChild: the test did not come to call %d again\n", ChildCall());
        if (const char *mark = std::getenv(kNotReachedVariable)) {
            std::ofstream(FromUtf8(mark)) << "not reached\n";
        }
        std::fflush(nullptr);
        std::_Exit(1);
    }
};

// Installs the guard in a child before main: a static object of every
// program that includes this header.
inline const bool kGuardInstalled = [] {
    if (ChildCall() != 0) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new NotReachedGuard);
    }
    return true;
}();

} // namespace child_internal

// Runs body in a fresh process running this test (see above); returns the
// body's status, or -1 when the process could not be run or did not end
// normally.
inline int RunInChild(const std::function<int()> &body) {
    using namespace child_internal;
    (void)kGuardInstalled;
    TestProcessState &state = CurrentTestState();
    const int call = ++state.child_calls;

    if (ChildCall() != 0) {
        // The child: earlier calls give what they gave in the parent.
        if (call < ChildCall()) {
            const std::vector<int> recorded = RecordedStatuses();
            return call <= static_cast<int>(recorded.size()) ? recorded[call - 1] : -1;
        }
        std::fflush(nullptr);
        const int status = body();
        std::fflush(nullptr);
        std::_Exit(status);
    }

    const std::optional<std::string> self = PLAT_GetExecutablePath();
    if (!self) {
        ADD_FAILURE() << "RunInChild: the test program's own path is not known";
        state.child_statuses.push_back(-1);
        return -1;
    }
    std::fflush(nullptr);
    ScopedEnv call_env(kCallVariable, std::to_string(call).c_str());
    ScopedEnv statuses_env(kStatusesVariable, StatusList(state.child_statuses).c_str());
    const std::filesystem::path mark =
        BaseTempDir() / ("child-not-reached-" + std::to_string(call));
    std::error_code ignored;
    std::filesystem::remove(mark, ignored);
    ScopedEnv mark_env(kNotReachedVariable, Utf8Path(mark).c_str());
    const plat_process_result_t result =
        PLAT_RunProcess(*self, {"--gtest_filter=" + state.test, "--gtest_brief=1"});
    int status = result.exit_code;
    if (result.signal != 0 || !result.error.empty()) {
        ADD_FAILURE() << "RunInChild: the child process "
                      << (result.error.empty() ? "ended with signal " + result.signal_name
                                               : "could not run: " + result.error);
        status = -1;
    } else if (std::filesystem::exists(mark, ignored)) {
        ADD_FAILURE() << "RunInChild: the child did not come to call " << call
                      << " of the test again; it must do the same up to there";
        status = -1;
    }
    state.child_statuses.push_back(status);
    return status;
}

} // namespace qv_test
