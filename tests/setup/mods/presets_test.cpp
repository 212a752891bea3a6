// Mod presets: the file's form, the editing rules, the game parameters and
// the file on disk.
#include "setup/mods/presets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/m_misc.h"
#include "config/m_config.h"
#include "setup/mods/presets_file.h"
#include "setup/setup_test_support.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// An absolute path on this system from a UNIX-like one ("/w/a.wad").
std::string Abs(const std::string &unix_path) {
    // The leading "/" is dropped because the root brings its own separator: "/w/a.wad" becomes the
    // root followed by "w/a.wad". The argument must therefore start with "/", and an empty string
    // would make substr throw.
    return std::string(qv_test::kAbsoluteRoot) + unix_path.substr(1);
}

// The text with every "/ROOT/" made this system's absolute root.
std::string Rooted(std::string text) {
    // Both slashes of the marker are replaced together with the word, so "/ROOT/w/a.wad" comes out
    // equal to Abs("/w/a.wad"). The expectations below depend on the two agreeing.
    return M_StringReplace(text, "/ROOT/", qv_test::kAbsoluteRoot);
}

// Tests that do not look at the problems may leave out the second argument; a local vector then
// takes them and is dropped on return.
preset_list_t Parse(const std::string &text, std::vector<preset_problem_t> *problems = nullptr) {
    std::vector<preset_problem_t> ignored;
    return ParsePresets(text, problems != nullptr ? *problems : ignored);
}

// Keeps the text of each line in order and leaves out its `what`, so that a whole launch can be
// compared with plain strings.
std::vector<std::string> Texts(const std::vector<launch_line_t> &lines) {
    std::vector<std::string> texts;
    for (const launch_line_t &line : lines) {
        texts.push_back(line.text);
    }
    return texts;
}

// This must go through Rooted() before it is parsed, since "wad", "off" and "deh" take only paths
// that are absolute on the system running the test.
const char *const kIssueExample = R"(# comments and blank lines are ignored
[Sigil co-op]
iwad doom.wad
wad /ROOT/home/me/wads/sigil.wad
off /ROOT/home/me/wads/music.wad
deh /ROOT/home/me/wads/fix.deh
skill 4
warp 1 5
nomonsters
parameters -timer 10 -avg
)";

TEST(PresetFile, TheDocumentedFormReadsAsOnePresetAndRoundTrips) {
    std::vector<preset_problem_t> problems;
    const preset_list_t list = Parse(Rooted(kIssueExample), &problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(list.presets.size(), 1u);
    const preset_t &p = list.presets[0];
    EXPECT_EQ(p.name, "Sigil co-op");
    EXPECT_EQ(p.game, "doom"); // from its IWAD
    EXPECT_EQ(p.iwad, "doom.wad");
    // The files keep the order of their lines, whatever their kind. A file switched off stays in
    // its place with `enabled` false, and since its line does not name a kind, the ".wad" ending
    // decides it.
    EXPECT_THAT(p.files,
                ElementsAre(preset_file_t{Abs("/home/me/wads/sigil.wad"), PRESET_FILE_WAD, true},
                            preset_file_t{Abs("/home/me/wads/music.wad"), PRESET_FILE_WAD, false},
                            preset_file_t{Abs("/home/me/wads/fix.deh"), PRESET_FILE_DEH, true}));
    EXPECT_EQ(p.skill, 4);
    EXPECT_EQ(p.warp_episode, 1);
    EXPECT_EQ(p.warp_map, 5);
    EXPECT_TRUE(p.no_monsters);
    EXPECT_FALSE(p.fast);
    EXPECT_EQ(p.parameters, "-timer 10 -avg");
    // The text has no return-after-game line, so this is the value a list has when the file does
    // not mention it.
    EXPECT_TRUE(list.return_after_game);

    // What we write reads back the same, and writing it again changes nothing.
    const std::string written = FormatPresets(list);
    // The whole list is compared, so a field that is parsed but not written, or the other way
    // round, fails here. The next check is on the text: a second pass must not reorder or add
    // lines.
    EXPECT_EQ(Parse(written), list);
    EXPECT_EQ(FormatPresets(Parse(written)), written);
}

// Unknown keywords and comments are carried along as text, so that saving does not lose what the
// user or another program put in the file.
TEST(PresetFile, LinesNotUnderstoodAreKeptWhereTheyWere) {
    const std::string text = Rooted("# my own presets\n"
                                    "colour blue\n"
                                    "return-after-game no\n"
                                    "[Eviternity]\n"
                                    "game doom\n"
                                    "iwad /ROOT/games/doom2.wad\n"
                                    "wad /ROOT/w/eviternity.wad\n"
                                    "sourceport-hint prboom\n"
                                    "# keep this one first\n"
                                    "[Eviternity]\n" // the same name, another game
                                    "game heretic\n"
                                    "off deh /ROOT/w/patch.txt\n"
                                    "last\n");
    std::vector<preset_problem_t> problems;
    const preset_list_t list = Parse(text, &problems);
    // A keyword we do not know is no problem, unlike a known keyword with a bad value, which is
    // reported.
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(list.return_after_game);
    // Only lines before the first [name] belong to the header. "return-after-game no" stands among
    // them but is understood, so it sets its field and is not kept as text.
    EXPECT_THAT(list.header_lines, ElementsAre("# my own presets", "colour blue"));
    // Both names stay as they are because a name has to be unique only within its game, and these
    // are doom and heretic.
    ASSERT_EQ(list.presets.size(), 2u);
    EXPECT_THAT(list.presets[0].other_lines,
                ElementsAre("sourceport-hint prboom", "# keep this one first"));
    EXPECT_EQ(list.presets[1].game, "heretic");
    // A file switched off keeps its kind although its name does not say it.
    EXPECT_THAT(list.presets[1].files,
                ElementsAre(preset_file_t{Abs("/w/patch.txt"), PRESET_FILE_DEH, false}));
    // The first file added here has a kind its ending contradicts: a WAD called level.deh. For
    // such a file the "off" line has to name the kind, as in "off wad PATH", or it would read back
    // as a patch. The second has the kind its ending suggests, and must survive as well.
    preset_list_t kinds = list;
    kinds.presets[0].files.push_back({Abs("/w/level.deh"), PRESET_FILE_WAD, false});
    kinds.presets[0].files.push_back({Abs("/w/fix.deh"), PRESET_FILE_DEH, false});
    EXPECT_EQ(Parse(FormatPresets(kinds)), kinds);
    EXPECT_TRUE(list.presets[1].last_launched);

    const std::string written = FormatPresets(list);
    // These two look at the text itself: comparing lists alone would not show that the kept lines
    // are written word for word.
    EXPECT_THAT(written, HasSubstr("sourceport-hint prboom"));
    EXPECT_THAT(written, HasSubstr("colour blue"));
    EXPECT_EQ(Parse(written), list);
    // Our own heading is not taken for the user's comment.
    EXPECT_EQ(Parse(written).header_lines.size(), 2u);
}

// One bad line costs only itself, or its section when it is the name line that is bad. The valid
// lines around it prove that parsing goes on.
TEST(PresetFile, ALineThatCannotBeTakenIsReportedAndTheRestKept) {
    struct Case {
        const char *line;
        const char *reason;
    };
    const Case cases[] = {
        {"skill 6", "\"skill\" takes a number from 1 to 5"},
        {"skill four", "\"skill\" takes a number from 1 to 5"},
        {"warp", "\"warp\" takes a map, or an episode and a map"},
        {"warp 1 2 3", "\"warp\" takes a map, or an episode and a map"},
        {"warp 0", "\"warp\" takes a map, or an episode and a map"},
        {"wad sigil.wad", "\"wad\" takes an absolute path"},
        {"off ../music.wad", "\"off\" takes an absolute path"},
        {"iwad mywad.wad", "\"iwad\" takes an IWAD's file name or an absolute path"},
        {"game quake", "\"game\" takes doom, heretic, hexen or strife"},
        {"fast please", "\"fast\" stands alone on its line"},
        {"[unclosed", "a preset's name is written as [name]"},
        {"[  ]", "a preset needs a name"},
    };
    for (const Case &c : cases) {
        // The bad line is the third of four: a name, a good "wad" line, the line under test, then
        // "fast". Line numbers count from 1, hence the 3 expected below.
        const std::string text = "[Kept]\nwad " + Abs("/w/a.wad") + "\n" + c.line + "\nfast\n";
        std::vector<preset_problem_t> problems;
        const preset_list_t list = Parse(text, &problems);
        // Exactly one problem, also for a bad name line: the "fast" that follows it is dropped
        // without a report of its own.
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0].line, 3) << c.line;
        EXPECT_EQ(problems[0].reason, c.reason) << c.line;
        ASSERT_FALSE(list.presets.empty()) << c.line;
        // Still one file in the cases "wad sigil.wad" and "off ../music.wad", so a relative path
        // is not added to the list.
        EXPECT_EQ(list.presets[0].files.size(), 1u) << c.line;
        // A bad name line opens a section of its own, which takes the rest.
        const bool own_section = c.line[0] == '[';
        // After "[unclosed" the "fast" line belongs to the rejected section, so "Kept" must not
        // get it. After "skill 6" the section is still "Kept", which does.
        EXPECT_EQ(list.presets[0].fast, !own_section) << c.line;
        // The section under a bad name is not made into a preset, not even an unnamed one.
        EXPECT_EQ(list.presets.size(), 1u) << c.line;
    }
}

// A name in a file edited by hand may break the rules the window enforces. It is changed to one
// that fits and the change is reported, so the preset itself is not lost.
TEST(PresetFile, ANameTheWindowCouldNotGiveIsMendedAndSaid) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
        const char *why; // null: taken as it is
    };
    // Five over the limit of 40. Used twice below, both names are cut to the same 40 characters
    // and then clash, so the second is cut again to 36 to make room for the four characters of "
    // (2)".
    const std::string long_name(45, 'x');
    // Names clash without regard to case, yet each keeps its own spelling: "duo" becomes "duo (2)"
    // and "DUO" becomes "DUO (3)". The limit counts characters, not bytes: 39 x's and one two-byte
    // letter are 41 bytes but 40 characters, and are taken unchanged.
    const Case cases[] = {
        {"[Duo]\ngame hexen\n[duo]\ngame hexen\n[DUO]\ngame hexen\n",
         {"Duo", "duo (2)", "DUO (3)"},
         "another preset of this game has this name"},
        {"[Duo]\ngame hexen\n[Duo]\ngame doom\n", {"Duo", "Duo"}, nullptr},
        {"[a\tb]\n", {"a b"}, "it held a control character"},
        {"[" + long_name + "]\n[" + long_name + "]\n",
         {std::string(40, 'x'), std::string(36, 'x') + " (2)"},
         "it was longer than 40 characters"},
        // Cut at a character, not inside one.
        {"[" + std::string(39, 'x') + "\xc3\xa9]\n", {std::string(39, 'x') + "\xc3\xa9"}, nullptr},
        {"[" + std::string(39, 'x') + "\xc3\xa9\xc3\xa9]\n",
         {std::string(39, 'x') + "\xc3\xa9"},
         "it was longer than 40 characters"},
    };
    for (const Case &c : cases) {
        std::vector<preset_problem_t> problems;
        const preset_list_t list = Parse(c.text, &problems);
        std::vector<std::string> names;
        for (const preset_t &p : list.presets) {
            names.push_back(p.name);
        }
        EXPECT_EQ(names, c.names) << testing::PrintToString(c.text);
        if (c.why == nullptr) {
            EXPECT_TRUE(problems.empty()) << testing::PrintToString(c.text);
        } else {
            // An assertion that ends the test, because front() on an empty vector is undefined.
            ASSERT_FALSE(problems.empty()) << testing::PrintToString(c.text);
            // Only the first problem is compared; a text may give several, as the three Duos do
            // with two names to mend.
            EXPECT_THAT(problems.front().reason, HasSubstr(c.why));
        }
    }
    // The preset launched last is one per game: the later mark wins.
    const preset_list_t list = Parse("[A]\nlast\n[B]\nlast\n[C]\ngame hexen\nlast\n");
    // A and B name no game and so fall into the same one, where B's mark takes A's away. C is a
    // hexen preset and keeps its mark beside B's.
    EXPECT_FALSE(list.presets[0].last_launched);
    EXPECT_TRUE(list.presets[1].last_launched);
    EXPECT_TRUE(list.presets[2].last_launched);
}

TEST(PresetFile, WhatIsWrittenReadsBackAsTheSameList) {
    // Texts that once read back otherwise (found by the fuzzer).
    const std::string cases[] = {
        "[\x1c]\n[\x1c]\n",
        Rooted("[A]\nwad /ROOT/w/a.wad\r\r \r\nother\r \r\n"),
        Rooted("[B]\noff /ROOT/w/level.deh\n[C]\noff wad /ROOT/w/x.deh\n"),
    };
    for (const std::string &text : cases) {
        // Problems in this first reading do not matter. What counts is that the list it gives,
        // mended where needed, can be written and read again without change or complaint.
        const preset_list_t list = Parse(text);
        std::vector<preset_problem_t> problems;
        const std::string written = FormatPresets(list);
        EXPECT_EQ(Parse(written, &problems), list) << testing::PrintToString(text);
        // An empty list of problems means the writer never produces a line that its own parser
        // would reject or mend.
        EXPECT_TRUE(problems.empty()) << testing::PrintToString(text);
    }
}

TEST(PresetNames, NamesAreUniqueWithinAGame) {
    preset_list_t list;
    // The result is the index of the new preset. The spaces around the name are removed before it
    // is stored.
    ASSERT_EQ(AddPreset(list, "doom", "  Sigil  "), 0u);
    EXPECT_EQ(list.presets[0].name, "Sigil");
    struct Case {
        const char *game;
        std::string name;
        const char *problem; // null: accepted
    };
    const Case cases[] = {
        {"doom", "sigil", "another preset of this game has this name"},
        {"heretic", "Sigil", nullptr},
        {"doom", "   ", "a preset needs a name"},
        {"doom", "two\nlines", "a name cannot hold a line break or a control character"},
        {"doom", std::string(41, 'x'), "a name is at most 40 characters long"},
        {"doom", "Sigil II", nullptr},
    };
    for (const Case &c : cases) {
        // Null means the name is accepted. EXPECT_STREQ takes two null pointers as equal and a
        // null and a text as different, so one check serves both kinds of case.
        const char *problem = PresetNameProblem(list, c.game, c.name);
        EXPECT_STREQ(problem, c.problem) << c.name;
    }
    // AddPreset applies the same rules itself: on a clash it returns no index and leaves the list
    // as it was.
    EXPECT_FALSE(AddPreset(list, "doom", "SIGIL"));
    EXPECT_EQ(list.presets.size(), 1u);
    // Renaming to its own name in another case is fine.
    EXPECT_TRUE(RenamePreset(list, 0, "SIGIL"));
    // The search removes outer spaces and ignores case as well, but looks only among the presets
    // of the game it is given.
    EXPECT_EQ(FindPreset(list, "doom", " sigil "), 0u);
    EXPECT_FALSE(FindPreset(list, "hexen", "sigil"));
}

// Each step works on the list the steps before it left, so the indexes are positions at that
// moment and the order of the table matters.
TEST(PresetNames, DuplicatesDeletesAndTheLastLaunchedTableOfSteps) {
    preset_list_t list;
    AddPreset(list, "doom", "A");
    AddPreset(list, "hexen", "H");
    AddPreset(list, "doom", "B");
    EXPECT_EQ(LastLaunchedPreset(list, "doom"), 0u); // none launched yet: the first
    // A game without presets has no last one; the fallback to the first applies only where there
    // is a first.
    EXPECT_FALSE(LastLaunchedPreset(list, "strife"));

    struct Step {
        const char *what;
        std::function<void()> run;
        std::vector<std::string> names; // every preset, in order
        std::optional<size_t> last_doom;
    };
    // A copy goes right after its original, so B moves from 2 to 3 and then to 4, and the mark
    // moves with it. The second copy of A lands before the first one. Copying B leaves the mark on
    // the original at 4, not on the copy at 5. Deleting B removes the mark, and the answer falls
    // back to A at 0.
    const Step steps[] = {
        {"launch B", [&] { MarkPresetLaunched(list, 2); }, {"A", "H", "B"}, 2},
        {"launch H leaves Doom's", [&] { MarkPresetLaunched(list, 1); }, {"A", "H", "B"}, 2},
        {"duplicate A",
         [&] { EXPECT_EQ(DuplicatePreset(list, 0), 1u); },
         {"A", "A (copy)", "H", "B"},
         3},
        {"duplicate A again",
         [&] { DuplicatePreset(list, 0); },
         {"A", "A (copy 2)", "A (copy)", "H", "B"},
         4},
        {"duplicate the launched one",
         [&] { DuplicatePreset(list, 4); },
         {"A", "A (copy 2)", "A (copy)", "H", "B", "B (copy)"},
         4},
        {"delete B",
         [&] { DeletePreset(list, 4); },
         {"A", "A (copy 2)", "A (copy)", "H", "B (copy)"},
         0},
    };
    for (const Step &step : steps) {
        step.run();
        std::vector<std::string> names;
        for (const preset_t &p : list.presets) {
            names.push_back(p.name);
        }
        EXPECT_EQ(names, step.names) << step.what;
        EXPECT_EQ(LastLaunchedPreset(list, "doom"), step.last_doom) << step.what;
    }
    // H was launched in the second step and has since been pushed from 1 to 3 by the two copies of
    // A. None of the changes to Doom's presets touched its mark.
    EXPECT_EQ(LastLaunchedPreset(list, "hexen"), 3u);
}

// The steps share one preset and build on each other, so a step moved or taken out changes what
// the later ones should show.
TEST(PresetFiles, AddMoveAndSwitchTableOfSteps) {
    preset_t preset;
    struct Step {
        const char *what;
        std::function<void()> run;
        std::vector<std::string> files; // "+name" on, "-name" off; ".deh" a patch
    };
    // Captures the preset by reference, so each call shows its state at that moment. A file
    // switched off and of the patch kind would read "-name(deh)".
    const auto show = [&preset] {
        std::vector<std::string> files;
        for (const preset_file_t &file : preset.files) {
            files.push_back((file.enabled ? "+" : "-") +
                            std::string(M_FileNamePart(file.path.c_str())) +
                            (file.kind == PRESET_FILE_DEH ? "(deh)" : ""));
        }
        return files;
    };
    const Step steps[] = {
        {"add three, one relative and one twice",
         [&] {
             // The count is of files really added: of five paths, "b.wad" is relative and the
             // second a.wad is already there, which leaves 3. The others are skipped without
             // stopping the rest. The ending is compared without regard to case, so FIX.DEH is a
             // patch, while c.lmp goes in as a WAD.
             EXPECT_EQ(AddPresetFiles(preset, {Abs("/w/a.wad"), "b.wad", Abs("/w/FIX.DEH"),
                                               Abs("/w/a.wad"), Abs("/w/c.lmp")}),
                       3u);
         },
         {"+a.wad", "+FIX.DEH(deh)", "+c.lmp"}},
        {"why the others were not",
         [&] {
             // Gives the reason for a path that AddPresetFiles passes over silently, so that the
             // user can be told.
             EXPECT_STREQ(PresetFileProblem(preset, "b.wad"),
                          "not a full path (one from the top folder is needed)");
             EXPECT_STREQ(PresetFileProblem(preset, Abs("/w/a.wad")), "already in the list");
             EXPECT_STREQ(PresetFileProblem(preset, Abs("/w/x\n.wad")),
                          "the path holds a control character");
         },
         {"+a.wad", "+FIX.DEH(deh)", "+c.lmp"}},
        {"move the last up",
         [&] { EXPECT_EQ(MovePresetFile(preset, 2, -1), 1u); },
         {"+a.wad", "+c.lmp", "+FIX.DEH(deh)"}},
        {"the first cannot go up",
         [&] { EXPECT_EQ(MovePresetFile(preset, 0, -1), 0u); },
         {"+a.wad", "+c.lmp", "+FIX.DEH(deh)"}},
        {"the last cannot go down",
         [&] { EXPECT_EQ(MovePresetFile(preset, 2, 1), 2u); },
         {"+a.wad", "+c.lmp", "+FIX.DEH(deh)"}},
        {"switch a off",
         [&] { preset.files[0].enabled = false; },
         {"-a.wad", "+c.lmp", "+FIX.DEH(deh)"}},
        {"add before the second",
         [&] { AddPresetFiles(preset, {Abs("/w/d.wad")}, 1); },
         {"-a.wad", "+d.wad", "+c.lmp", "+FIX.DEH(deh)"}},
    };
    for (const Step &step : steps) {
        // The step runs before the list is shown; steps that only ask or that move nothing repeat
        // the list of the step before.
        step.run();
        EXPECT_EQ(show(), step.files) << step.what;
    }
}

TEST(PresetLaunch, TheResponseFileLinesInTheEnginesOrder) {
    // The example already holds a WAD, a WAD switched off and a patch. Adding another WAD after
    // the patch shows that the lines are grouped by kind and do not simply follow the list.
    preset_t preset = Parse(Rooted(kIssueExample)).presets[0];
    preset.files.push_back({Abs("/w/my maps.wad"), PRESET_FILE_WAD, true});
    preset.files.push_back({Abs("/w/off.deh"), PRESET_FILE_DEH, false});
    preset.fast = true;
    preset.respawn = true;
    // Files are always quoted, each on its own line under one "-merge" or "-deh", and those
    // switched off are left out. The IWAD is quoted only when its path needs it: "doom.wad" stands
    // bare here, the path with a space below does not.
    EXPECT_THAT(Texts(PresetLaunchLines(preset)),
                ElementsAre("-iwad doom.wad", "-merge",
                            "\"" + Abs("/home/me/wads/sigil.wad") + "\"",
                            "\"" + Abs("/w/my maps.wad") + "\"", "-deh",
                            "\"" + Abs("/home/me/wads/fix.deh") + "\"", "-skill 4", "-warp 1 5",
                            "-nomonsters", "-fast", "-respawn", "-timer 10 -avg"));
    // Null means that every line can be written to the response file.
    EXPECT_EQ(FirstRefusedLine(PresetLaunchLines(preset)), nullptr);

    struct Case {
        const char *what;
        preset_t preset;
        std::vector<std::string> lines;
    };
    preset_t map_only;
    // With no episode set the line has one number, "-warp 7", as for games whose maps are not
    // divided into episodes.
    map_only.warp_map = 7;
    map_only.iwad = Abs("/my games/doom2.wad");
    preset_t nothing;
    preset_t all_off;
    // With no file switched on there must be no "-merge" either, as it would stand there without a
    // file to follow it.
    all_off.files = {{Abs("/w/a.wad"), PRESET_FILE_WAD, false}};
    const Case cases[] = {
        {"a map alone, an IWAD path with a space",
         map_only,
         {"-iwad \"" + Abs("/my games/doom2.wad") + "\"", "-warp 7"}},
        {"nothing set", nothing, {}},
        {"every file off", all_off, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Texts(PresetLaunchLines(c.preset)), c.lines) << c.what;
    }
}

// Paths are put between quotes, so a quote inside one would end it early and the rest would be
// read as something else. Such a launch is refused as a whole.
TEST(PresetLaunch, WhatTheResponseFileCannotCarryIsRefused) {
    struct Case {
        const char *what;
        std::function<void(preset_t &)> set;
        const char *refused_what;
    };
    const Case cases[] = {
        {"a quote in a file's name",
         [](preset_t &p) {
             p.files.push_back({Abs("/w/a\"b.wad"), PRESET_FILE_WAD, true});
         },
         "The file"},
        {"an unclosed quote in the parameters", [](preset_t &p) { p.parameters = "-file \"x"; },
         "The extra parameters"},
        {"a quote and a space in the IWAD's path",
         [](preset_t &p) { p.iwad = Abs("/my \"games/doom.wad"); }, "The IWAD"},
    };
    for (const Case &c : cases) {
        preset_t preset;
        c.set(preset);
        // Kept in a variable because the result of FirstRefusedLine is a pointer to one of these
        // lines and is read below. Where a test only compares it with null, a temporary will do.
        const std::vector<launch_line_t> lines = PresetLaunchLines(preset);
        const launch_line_t *refused = FirstRefusedLine(lines);
        ASSERT_NE(refused, nullptr) << c.what;
        // `what` names the part of the preset at fault, in words fit to begin a message to the
        // user.
        EXPECT_STREQ(refused->what, c.refused_what) << c.what;
    }
    // A quote the reader closes again is as the user meant it.
    preset_t fine;
    // Quotes that come in pairs are allowed in the parameters; compare the case above, where one
    // is left open.
    fine.parameters = "-file \"/w/a b.wad\" -avg";
    EXPECT_EQ(FirstRefusedLine(PresetLaunchLines(fine)), nullptr);
}

// The two lookups are passed in as functions, so the test decides what exists and touches no disk.
TEST(PresetLaunch, MissingFilesAreTheIwadAndTheFilesSwitchedOn) {
    preset_t preset;
    preset.iwad = "doom2.wad";
    preset.files = {{Abs("/w/here.wad"), PRESET_FILE_WAD, true},
                    {Abs("/w/gone.wad"), PRESET_FILE_WAD, true},
                    {Abs("/w/gone-but-off.wad"), PRESET_FILE_WAD, false},
                    {Abs("/w/gone.deh"), PRESET_FILE_DEH, true}};
    // Only here.wad exists. The file that is gone but switched off is not reported, since it would
    // not be loaded.
    const auto exists = [](const std::string &path) { return path == Abs("/w/here.wad"); };
    const auto no_iwad = [](const std::string &) { return std::optional<std::string>(); };
    const auto iwad = [](const std::string &name) { return std::optional<std::string>(name); };
    // The IWAD comes first, then the files in list order.
    EXPECT_THAT(PresetMissingFiles(preset, no_iwad, exists),
                ElementsAre("doom2.wad", Abs("/w/gone.wad"), Abs("/w/gone.deh")));
    // With the IWAD found, doom2.wad is not listed although `exists` would say no to it: the IWAD
    // is judged by its own lookup alone.
    EXPECT_THAT(PresetMissingFiles(preset, iwad, exists),
                ElementsAre(Abs("/w/gone.wad"), Abs("/w/gone.deh")));
}

// A bare name is looked for among the installed IWADs, while a full path stands for that one file
// and is found wherever it lies, provided it exists.
TEST(PresetLaunch, TheIwadIsLookedForByTheIwadSearch) {
    setup_test::InstalledIwads installed({"doom2.wad"});
    qv_test::TempDir dir{"qv-preset-iwad"};
    setup_test::WriteFile(dir / "mine.wad", "IWAD");
    EXPECT_TRUE(FindPresetIwad("doom2.wad"));
    EXPECT_FALSE(FindPresetIwad("plutonia.wad"));
    EXPECT_TRUE(FindPresetIwad(dir / "mine.wad"));
    EXPECT_FALSE(FindPresetIwad(dir / "other.wad"));
}

// ---------------------------------------------------------------- the file

class PresetStore : public testing::Test {
  protected:
    void SetUp() override {
        // The separator is needed because file names are appended directly to config_dir.
        // ResetPresets then forgets any list in memory, so that the next call of Presets() reads
        // from this folder.
        config_dir = dir_.path() + qv_test::kDirSeparator;
        ResetPresets();
    }
    // The list outlives the fixture, so it is dropped here to keep it from the tests that follow.
    void TearDown() override { ResetPresets(); }

    std::string Path() const { return dir_ / PRESETS_FILENAME; }
    // A missing file gives a text of its own, so a failed check can tell it from an empty one.
    std::string Read() const { return setup_test::ReadFile(Path()).value_or("<missing>"); }

    qv_test::TempDir dir_{"qv-presets"};

  private:
    // Built before SetUp changes config_dir. As members are destroyed in reverse order, it goes
    // before dir_.
    setup_test::ScopedRestore<std::string> config_dir_{config_dir};
};

TEST_F(PresetStore, SavedListsReadBackInTheNextRun) {
    // No file has been written yet: that gives an empty list and is not an error.
    EXPECT_TRUE(Presets().presets.empty());
    AddPreset(Presets(), "doom", "Sigil");
    AddPresetFiles(Presets().presets[0], {Abs("/w/sigil.wad")});
    Presets().return_after_game = false;
    ASSERT_TRUE(SavePresets());
    EXPECT_EQ(TakePresetsMessage(), "");
    // A copy, not a reference, because ResetPresets is about to discard the list it is compared
    // with.
    const preset_list_t saved = Presets();
    ResetPresets();
    EXPECT_EQ(Presets(), saved);
    // The file has the line endings of the system, so the expected text is converted too. The game
    // has its own line here, as the preset has no IWAD to tell it.
    EXPECT_THAT(Read(), HasSubstr(qv_test::WithLineEnds("[Sigil]\ngame doom\nwad " +
                                                        Abs("/w/sigil.wad") + "\n")));
}

TEST_F(PresetStore, ADamagedFileIsCopiedAsideWithAMessage) {
    const std::string text = "[Kept]\nfast\nskill 9\n";
    setup_test::WriteFile(Path(), text);
    // Capturing starts before the first Presets(), since that call reads the file and prints the
    // problems.
    testing::internal::CaptureStderr();
    ASSERT_EQ(Presets().presets.size(), 1u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("line 3: \"skill\" takes a number from 1 to 5"));
    EXPECT_THAT(TakePresetsMessage(), HasSubstr(".damaged"));
    // The copy holds the whole original text, including the line that was rejected.
    EXPECT_EQ(setup_test::ReadFile(Path() + ".damaged"), text);
    EXPECT_TRUE(Presets().presets[0].fast);
    // Started again before anything was saved: the same copy is named, and
    // no other is made.
    ResetPresets();
    testing::internal::CaptureStderr();
    ASSERT_EQ(Presets().presets.size(), 1u);
    // The text is not needed, but the capture has to be ended.
    testing::internal::GetCapturedStderr();
    // The full stop after ".damaged" matters: it rules out a message that names ".damaged.2".
    EXPECT_THAT(TakePresetsMessage(), HasSubstr("kept as " + PresetsPath() + ".damaged."));
    EXPECT_FALSE(std::filesystem::exists(qv_test::FromUtf8(Path() + ".damaged.2")));
    // The next save writes what was read; the copy keeps the rest.
    EXPECT_TRUE(SavePresets());
    // "skill 9" was never taken into the list, so saving drops it from the file. From here on only
    // the copy has it.
    EXPECT_THAT(Read(), testing::Not(HasSubstr("skill")));
    EXPECT_TRUE(Presets().presets[0].fast);
    EXPECT_EQ(setup_test::ReadFile(Path() + ".damaged"), text);
}

// In both halves the save fails and what is on disk stays: a file we could not read may hold
// presets, and a read-only one is the user's wish.
TEST_F(PresetStore, AFileThatCannotBeReadOrIsReadOnlyIsNeverReplaced) {
    // A folder where the file should be: there, and reading it fails.
    std::filesystem::create_directory(qv_test::FromUtf8(Path()));
    testing::internal::CaptureStderr();
    // The failed reading still leaves a list that can be used and changed in memory; only saving
    // it is refused.
    AddPreset(Presets(), "doom", "New");
    EXPECT_FALSE(SavePresets());
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("could not be read"));
    EXPECT_TRUE(std::filesystem::is_directory(qv_test::FromUtf8(Path())));
    // The folder has to go before a file can be written under the same name.
    std::filesystem::remove(qv_test::FromUtf8(Path()));

    // Marked read-only by the user: read, but left as it is.
    ResetPresets();
    const std::string text = "[Mine]\nfast\n";
    setup_test::WriteFile(Path(), text);
    // Set after the text is written, as the test could not write it otherwise.
    std::filesystem::permissions(qv_test::FromUtf8(Path()),
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    // Being read-only does not hinder reading, so the user's preset is there and "New" is added
    // beside it in memory.
    ASSERT_EQ(Presets().presets.size(), 1u);
    AddPreset(Presets(), "doom", "New");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SavePresets());
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("read-only"));
    // The refusal is told twice, on standard error and in the message kept for the window.
    EXPECT_THAT(TakePresetsMessage(), HasSubstr("read-only"));
    EXPECT_EQ(Read(), text);
    // Write permission is given back so that the temporary folder can be removed; Windows does not
    // delete read-only files.
    std::filesystem::permissions(qv_test::FromUtf8(Path()), std::filesystem::perms::owner_all);
}

} // namespace
