/*
 * Feeds ParseSteamLibraryPaths short texts in the nested key and value format of Steam's library
 * file and compares the folders it returns, in the order of the text. Damaged input is not
 * reported as an error; the paths read up to that point are what counts.
 */
#include "gamedata/steam_library.h"

#include <gtest/gtest.h>

namespace {

TEST(SteamLibraryTest, ReadsPathEntries) {
    const struct {
        const char *name;
        const char *text;
        // Empty where the text holds no usable path. In the unterminated case "/sec" is dropped
        // because its closing quote is missing, while "/first" stays.
        std::vector<std::string> paths;
    } cases[] = {
        {"current layout",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
         "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"2280\"\t\t\"123\"\n\t\t}\n\t}\n"
         "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/SteamLibrary\"\n\t}\n}\n",
         {"/home/u/.local/share/Steam", "/mnt/games/SteamLibrary"}},
        {"escaped Windows path and key case",
         "\"LibraryFolders\" { \"1\" { \"Path\" \"D:\\\\Games\\\\Steam \\\"Lib\\\"\" } }",
         {"D:\\Games\\Steam \"Lib\""}},
        {"comments and bare tokens",
         "// made by hand\nlibraryfolders { 0 { path /srv/steam } }",
         {"/srv/steam"}},
        // A value called "path" is not a key; a section called "path" holds no path.
        {"path as a value or section",
         "\"x\" { \"label\" \"path\" \"path\" { \"a\" \"b\" } \"k\" \"/not\" }",
         {}},
        {"unterminated text keeps earlier paths",
         "\"a\" { \"0\" { \"path\" \"/first\" } \"1\" { \"path\" \"/sec",
         {"/first"}},
        {"stray braces", "}}} \"path\" \"/after\" {{", {"/after"}},
        {"empty path ignored", "\"0\" { \"path\" \"\" }", {}},
        {"empty text", "", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ParseSteamLibraryPaths(c.text), c.paths) << c.name;
    }
}

} // namespace
