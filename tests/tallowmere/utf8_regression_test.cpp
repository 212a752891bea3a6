// UTF-8 cases found by fuzzing the decoder.
#include <gtest/gtest.h>

#include "tallowmere/tui_draw.h"

namespace {

// A long form of zero decodes to the "no character" result; it must end the
// text for SkipChars exactly where it ends it for Strlen, not one character on.
TEST(UTF8RegressionTest, SkipAndLengthStopTogetherAtLongFormsOfZero) {
    const char text[] = "ab\xF0\x80\x80\x80"
                        "cd";
    EXPECT_EQ(TUI_UTF8_Strlen(text), 2u);
    EXPECT_EQ(TUI_UTF8_SkipChars(text, 5), text + 2);
    const char two[] = "x\xC0\x80y";
    EXPECT_EQ(TUI_UTF8_SkipChars(two, 3), two + 1);
}

} // namespace
