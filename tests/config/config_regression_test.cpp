// Configuration cases found by fuzzing the loader.
#include "config_test_support.h"

namespace {

using ConfigRegressionTest = ConfigTest;

// The reader takes at most 99 bytes of a value, so a text that long read
// without quotes grew past the limit once saved in quotes and came back a
// character short. Every text the loader can produce must survive a save and
// a reload, and the file must stay what the reader expects.
TEST_F(ConfigRegressionTest, LongestTextsSurviveSaveAndReload) {
    struct Case {
        const char *what;
        std::string file_value;
        std::string loaded;
    };
    const Case cases[] = {
        {"bare text at the limit", std::string(99, 'x'), std::string(99, 'x')},
        {"bare text past the limit", std::string(150, 'y'), std::string(99, 'y')},
        {"quoted text past the limit", "\"" + std::string(150, 'z') + "\"", std::string(98, 'z')},
        {"quoted text at the limit", "\"" + std::string(97, 'w') + "\"", std::string(97, 'w')},
        {"bare text at the limit with inner quotes", "\"" + std::string(96, 'v') + "\"v",
         "\"" + std::string(96, 'v') + "\"v"},
        {"bare text at the limit with a leading quote", "\"" + std::string(98, 'u'),
         "\"" + std::string(98, 'u')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        M_UnbindAllVariables();
        config_string_t macro = "old";
        M_BindString("chatmacro0", &macro);
        LoadMain("chatmacro0 " + c.file_value + "\n");
        ASSERT_EQ(macro, c.loaded);

        const std::string saved = SaveAndReadMain();
        macro = "changed";
        LoadMain(saved);
        EXPECT_EQ(macro, c.loaded) << saved;
        EXPECT_EQ(SaveAndReadMain(), saved);

        // The same file with CRLF line ends, as the Windows build and DOS
        // editors write it: the line end is not part of the value.
        std::string crlf;
        for (char ch : saved) {
            crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        }
        macro = "changed";
        LoadMain(crlf);
        EXPECT_EQ(macro, c.loaded) << crlf;
        EXPECT_EQ(SaveAndReadMain(), saved);
    }
}

} // namespace
