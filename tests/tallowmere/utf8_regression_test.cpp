// UTF-8 cases found by fuzzing the decoder.
#include <gtest/gtest.h>

#include "tallowmere/tui_draw.h"

namespace {

// A sequence that spells code point 0 in more than one byte decodes to the
// "no character" result, so it must leave the position alone like any other
// invalid sequence; otherwise SkipChars would step past text Strlen never
// counted.
TEST(UTF8RegressionTest, LongFormsOfZeroDoNotAdvance) {
    const char *const zeros[] = {"\xC0\x80", "\xE0\x80\x80", "\xF0\x80\x80\x80"};
    for (const char *zero : zeros) {
        const char *p = zero;
        EXPECT_EQ(TUI_UTF8_Decode(&p), 0u) << testing::PrintToString(zero);
        EXPECT_EQ(p, zero) << testing::PrintToString(zero);
    }
    const char text[] = "ab\xF0\x80\x80\x80"
                        "cd";
    EXPECT_EQ(TUI_UTF8_Strlen(text), 2u);
    EXPECT_EQ(TUI_UTF8_SkipChars(text, 5), text + 2);
}

} // namespace
