// I_Error, I_PrintMessage and I_Realloc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/i_system.h"
#include "base_test_support.h"
#include "support/test_platform.h"

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. That feature test sits
// in a nested #if because a preprocessor without __has_feature could not parse the call in the
// same condition.
#define QV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif

#if defined(QV_TEST_ASAN)
// Out-of-memory paths need a heap that answers null instead of aborting.
extern "C" const char *__asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

// Stands in for the SDL box in every base test, so that a fatal path that
// would show one says so on standard error instead of opening a window.
int FakeErrorBox(const char *title, const char *message) {
    std::fprintf(stderr, "MESSAGEBOX[%s][%s]\n", title, message);
    return 0;
}

// The comma operator installs the box while statics are initialised and then yields true, so no
// test body has to install it first.
const bool fake_box_installed = (I_SetErrorBox(FakeErrorBox), true);

// Runs while I_Error is already on the stack and enters it a second time. It can do without a
// return statement only because I_Error ends the process.
int RecursingErrorBox(const char *, const char *) {
    I_Error("again from the box");
}

TEST(FatalError, PrintsToStandardErrorAndExitsWithMinusOne) {
    ASSERT_TRUE(fake_box_installed);
    I_SetErrorBoxShown(false);
    EXPECT_EXIT(I_Error("Z_Malloc: failed on allocation of %i bytes", 42),
                ExitedWithCode(qv_test::kFatalExitCode),
                AllOf(HasSubstr("Z_Malloc: failed on allocation of 42 bytes\n\n"),
                      Not(HasSubstr("MESSAGEBOX"))));
    EXPECT_EXIT(I_ErrorWithStatus(1, "No such %s", "thing"), ExitedWithCode(1),
                HasSubstr("No such thing\n\n"));
}

// The program's entry turns the box on unless -nogui; I_Error itself reads
// no command line.
// The box is turned on in the child alone: the tests after this one start
// with it off, as the program does before its entry decides.
TEST(FatalError, ShowsTheMessageBoxOnlyWhenTold) {
    EXPECT_EXIT(
        {
            I_SetErrorBoxShown(true);
            I_Error("Bad %s", "thing");
        },
        ExitedWithCode(qv_test::kFatalExitCode),
        AllOf(HasSubstr("Bad thing\n\n"),
              HasSubstr("MESSAGEBOX[Quillvane Doom 3.1.0][Bad thing]")));
    EXPECT_EXIT(
        {
            I_SetErrorBoxShown(false);
            I_Error("Bad %s", "thing");
        },
        ExitedWithCode(qv_test::kFatalExitCode), Not(HasSubstr("MESSAGEBOX")));
}

TEST(FatalError, BoxTextIsCutAt511Characters) {
    std::string long_text(600, 'x');
    std::string cut = "MESSAGEBOX[Quillvane Doom 3.1.0][" + std::string(511, 'x') + "]";
    // The full text still reaches standard error.
    EXPECT_EXIT(
        {
            I_SetErrorBoxShown(true);
            I_Error("%s", long_text.c_str());
        },
        ExitedWithCode(qv_test::kFatalExitCode),
        AllOf(HasSubstr(long_text + "\n\n"), HasSubstr(cut)));
}

TEST(FatalError, RecursiveCallEndsAtOnce) {
    EXPECT_EXIT(
        {
            I_SetErrorBoxShown(true);
            I_SetErrorBox(RecursingErrorBox);
            I_Error("first");
        },
        ExitedWithCode(qv_test::kFatalExitCode),
        AllOf(HasSubstr("first\n\n"), HasSubstr("Warning: recursive call to I_Error detected.\n"),
              Not(HasSubstr("again from the box"))));
}

TEST(PrintMessage, FormatsToStandardOutput) {
    ::testing::internal::CaptureStdout();
    I_PrintMessage("saving config in %s\n", "/tmp/x.cfg");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "saving config in /tmp/x.cfg\n");
}

TEST(Realloc, GrowsKeepingContentsAndFailsFatally) {
    char *block = static_cast<char *>(I_Realloc(nullptr, 4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    block = static_cast<char *>(I_Realloc(block, 1 << 20));
    EXPECT_STREQ(block, "abc");
    std::free(I_Realloc(block, 0)); // size 0 may give back null; that is no error

    I_SetErrorBoxShown(false);
    const size_t huge = SIZE_MAX / 2;
    EXPECT_EXIT(
        I_Realloc(nullptr, huge), ExitedWithCode(qv_test::kFatalExitCode),
        HasSubstr("I_Realloc: failed on reallocation of " + std::to_string(huge) + " bytes"));
}

} // namespace
