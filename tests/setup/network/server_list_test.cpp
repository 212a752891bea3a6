// The server browser's list model, without a window: its ordering and filter
// rules, the status line, and the selection through every change to the list.
#include "setup/network/server_list.h"
#include "setup/network/server_list_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Feeds the list model made-up servers and replies and compares what comes out. The rule tests
// hand pairs or single servers from Entry, which count as having answered, straight to
// BrowserSortsBefore and BrowserShown. The list tests go through browser_list_t instead:
// BeginSearch opens a round, AddReply and SetProblem record what came in, and Rebuild or EndSearch
// brings the lines up to date, while SetKept and SetChoices show their effect at once. Lines refer
// to servers by index, so each step is followed by a check that lines and selection still fit the
// list.
browser_server_t Entry(const char *address, std::uint32_t players, std::uint32_t limit,
                       int ping = 10, const char *description = "") {
    browser_server_t s;
    s.address = address;
    s.answered = s.fresh = true;
    s.player_count = players;
    s.player_limit = limit;
    s.ping = ping;
    s.description = description;
    return s;
}

TEST(BrowserRules, SortsByTheChosenColumnThenPingThenAddress) {
    // The pings are chosen to mislead: 0 here and 1 for the missing IWAD would put both first if
    // ping counted before the kind of server. The expected order is playable answers, then missing
    // IWADs, then servers that did not answer.
    browser_server_t down = Entry("d.example", 0, 0, 0);
    down.answered = false;
    browser_server_t missing = Entry("m.example", 3, 4, 1);
    missing.iwad_missing = true;
    browser_server_t heretic = Entry("h.example", 1, 4, 50, "zeta");
    heretic.game_mission = MISSION_HERETIC;
    struct Case {
        const char *why;
        int sort;
        bool descending;
        browser_server_t a, b; // a sorts before b
    };
    // Tied pairs have their lesser keys pointing opposite ways where possible: with equal players,
    // z at ping 5 goes before a at ping 9, so the address cannot have decided it. Descending turns
    // round the chosen column alone; the tie-breaks and the grouping by kind of answer keep their
    // direction.
    const Case cases[] = {
        {"fewest players first", BROWSER_SORT_PLAYERS, false, Entry("a", 0, 8), Entry("b", 2, 4)},
        {"most players first, reversed", BROWSER_SORT_PLAYERS, true, Entry("a", 2, 4),
         Entry("b", 0, 8)},
        {"players tie: by ping", BROWSER_SORT_PLAYERS, true, Entry("z", 2, 4, 5),
         Entry("a", 2, 4, 9)},
        {"a tie is not reversed", BROWSER_SORT_PING, true, Entry("a", 0, 4, 5),
         Entry("b", 1, 4, 5)},
        {"lowest ping first", BROWSER_SORT_PING, false, Entry("z", 0, 4, 5), Entry("a", 0, 4, 9)},
        {"description in any case", BROWSER_SORT_DESCRIPTION, false, Entry("z", 0, 4, 9, "alpha"),
         Entry("a", 0, 4, 5, "Bravo")},
        {"game by its name", BROWSER_SORT_GAME, false, Entry("z", 0, 4, 9), heretic},
        {"address", BROWSER_SORT_ADDRESS, false, Entry("10.0.0.1", 0, 4, 9),
         Entry("10.0.0.2", 0, 4, 5)},
        {"an answer before a missing IWAD", BROWSER_SORT_PING, false, Entry("z", 0, 4, 900),
         missing},
        {"a missing IWAD before no answer", BROWSER_SORT_PING, true, missing, down},
    };
    for (const Case &c : cases) {
        browser_choices_t choices;
        choices.sort = c.sort;
        choices.descending = c.descending;
        EXPECT_TRUE(BrowserSortsBefore(c.a, c.b, choices)) << c.why;
        // Asked the other way round as well, because a sort needs a strict order: a comparison
        // that said yes both ways would pass the first check and still break sorting.
        EXPECT_FALSE(BrowserSortsBefore(c.b, c.a, choices)) << c.why;
    }
}

TEST(BrowserRules, FiltersMatchTextInAnyCaseAndKeepDownServersThatAreKept) {
    browser_server_t down = Entry("Friend.Example:2400", 0, 0);
    down.answered = false;
    browser_server_t heretic = Entry("h", 2, 4, 10, "Heretic coop");
    heretic.game_mission = MISSION_HERETIC;
    struct Case {
        const char *why;
        browser_server_t server;
        bool kept;
        browser_choices_t choices;
        bool shown;
    };
    // Starts from the default choices, so the text is the only filter at work in these cases.
    const auto with_text = [](const char *text) {
        browser_choices_t choices;
        choices.text = text;
        return choices;
    };
    browser_choices_t no_empty;
    no_empty.hide_empty = true;
    browser_choices_t no_full;
    no_full.hide_full = true;
    browser_choices_t doom_only;
    doom_only.games = kDoomMissionMask;
    // A server that answered is matched by its description alone, one that is down by its address.
    // The kept server that is down has 0 players, yet hiding empty servers does not hide it, as it
    // never reported a count. A limit of 0 means no limit, so 4 players of 0 is not full although
    // 4 is more than 0.
    const Case cases[] = {
        {"a match in capitals", Entry("a", 1, 4, 10, "ALL NIGHT DEATHMATCH"), false,
         with_text("Deathmatch"), true},
        {"typed in capitals", Entry("a", 1, 4, 10, "deathmatch"), false, with_text("DEATH"), true},
        {"no match", Entry("a", 1, 4, 10, "coop"), false, with_text("death"), false},
        {"an address is no description", Entry("death.example", 1, 4), false, with_text("death"),
         false},
        {"a kept server down: by its address", down, true, with_text("friend"), true},
        {"a kept server down: the filters pass it", down, true, no_empty, true},
        {"a server down that is not kept", down, false, browser_choices_t{}, false},
        {"empty", Entry("a", 0, 4), false, no_empty, false},
        {"full", Entry("a", 4, 4), false, no_full, false},
        {"no limit is never full", Entry("a", 4, 0), false, no_full, true},
        {"another game", heretic, false, doom_only, false},
        {"this game", Entry("a", 1, 4), false, doom_only, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BrowserShown(c.server, c.kept, c.choices), c.shown) << c.why;
    }
}

// One player of eight by default, so neither the empty nor the full filter hides such a reply
// unless a test asks for other numbers.
browser_reply_t Reply(int ping, std::uint32_t players = 1, const char *description = "") {
    browser_reply_t r;
    r.ping = ping;
    r.player_count = players;
    r.player_limit = 8;
    r.game_mission = MISSION_DOOM2;
    r.game_mode = MODE_COMMERCIAL;
    r.description = description;
    return r;
}

// What the view shows: a heading as "# name", a server as its address.
std::vector<std::string> View(const browser_list_t &list) {
    std::vector<std::string> out;
    for (const browser_line_t &line : list.Lines()) {
        // The heading is tested first, so server is used as an index only on lines that stand for
        // a server.
        out.push_back(line.heading != nullptr
                          ? std::string("# ") + line.heading
                          : list.Servers()[static_cast<size_t>(line.server)].address);
    }
    return out;
}

// Turns the null pointer of an empty selection into "", so that a step can state it as plain text.
std::string Selected(const browser_list_t &list) {
    const browser_server_t *s = list.SelectedServer();
    return s != nullptr ? s->address : "";
}

// One change to the list and what must be true after it. The action works on whatever the steps
// before it left behind.
struct Step {
    const char *what;
    std::function<void(browser_list_t &)> act;
    std::vector<std::string> view;
    const char *selected; // "" for none
};

// A single list lives through all the steps, so their order is part of the test: moving or
// removing one changes the starting point of those after it.
void RunSteps(const std::vector<Step> &steps) {
    browser_list_t list;
    for (const Step &step : steps) {
        step.act(list);
        EXPECT_EQ(View(list), step.view) << step.what;
        EXPECT_EQ(Selected(list), step.selected) << step.what;
        // Whatever the step did, every line and the selection stay in range.
        for (const browser_line_t &line : list.Lines()) {
            // Compared as int, since server is signed; the size is converted rather than the
            // index.
            ASSERT_LT(line.server, static_cast<int>(list.Servers().size())) << step.what;
        }
        // With no lines this reads "less than 0", so an empty view must have a negative selected
        // line, not row 0.
        ASSERT_LT(list.SelectedLine(), static_cast<int>(list.Lines().size())) << step.what;
    }
}

const std::vector<std::string> kNone;

// Changes a copy of the current choices, so the sort set by an earlier step survives. Fresh
// choices would lose the order by players that the later views rely on.
void Text(browser_list_t &list, const char *text) {
    browser_choices_t choices = list.Choices();
    choices.text = text;
    list.SetChoices(choices);
}

TEST(BrowserList, TheSelectionStaysValidThroughEveryChange) {
    // The selection follows a server, not a row, for as long as that server is listed. "R" matches
    // Bravo and Charlie but not Alpha, so a vanishes from the last of three rows and the last of
    // the two left, b, takes over. Once "zulu" has emptied the view the old place is forgotten:
    // clearing the filter selects the first line, c, and not a.
    RunSteps({
        {"the search starts", [](browser_list_t &l) { l.BeginSearch(), l.Rebuild(); }, kNone, ""},
        {"a reply: the first line is selected",
         [](browser_list_t &l) {
             l.AddReply("a", Reply(30, 1, "Alpha"));
             l.Rebuild();
         },
         {"a"},
         "a"},
        {"a faster one comes first; the selection stays on its server",
         [](browser_list_t &l) {
             // Pings of 10, 30 and 50 give b, a, c, so a moves from the first row to the second
             // and takes the selection along.
             l.AddReply("b", Reply(10, 2, "Bravo"));
             l.AddReply("c", Reply(50, 3, "Charlie"));
             l.Rebuild();
         },
         {"b", "a", "c"},
         "a"},
        {"sorted by players, reversed",
         [](browser_list_t &l) {
             browser_choices_t choices = l.Choices();
             // Player counts of 3, 2 and 1 give c, b, a, the reverse of neither the ping order nor
             // the order of arrival.
             choices.sort = BROWSER_SORT_PLAYERS;
             choices.descending = true;
             l.SetChoices(choices);
         },
         {"c", "b", "a"},
         "a"},
        {"a filter hides it: the nearest line",
         [](browser_list_t &l) { Text(l, "R"); },
         {"c", "b"},
         "b"},
        {"a filter hides all", [](browser_list_t &l) { Text(l, "zulu"); }, kNone, ""},
        {"the filter cleared", [](browser_list_t &l) { Text(l, ""); }, {"c", "b", "a"}, "c"},
        {"moved down past the end",
         [](browser_list_t &l) { l.MoveSelection(5); },
         {"c", "b", "a"},
         "a"},
        {"F2: a favourite moves to the top section",
         [](browser_list_t &l) { l.SetKept({"a"}, {}); },
         {"# Favourites and recent", "a", "# Servers", "c", "b"},
         "a"},
        {"F5: the next search, with a kept name not found",
         [](browser_list_t &l) {
             // Starting a search does not empty the view: a and c have not answered this round but
             // stay listed until EndSearch. gone.example has never answered at all and is there
             // only because SetKept names it.
             l.BeginSearch();
             l.SetKept({"a"}, {"gone.example"});
             l.AddReply("b", Reply(10, 2));
             l.SetProblem("gone.example", "the name could not be looked up");
             l.Rebuild();
         },
         {"# Favourites and recent", "a", "gone.example", "# Servers", "c", "b"},
         "a"},
        {"it ends: c is dropped, the kept ones that did not answer stay",
         [](browser_list_t &l) { l.EndSearch(); },
         {"# Favourites and recent", "a", "gone.example", "# Servers", "b"},
         "a"},
        {"F2 again on the last line",
         [](browser_list_t &l) {
             // Ten is far past the end, so the move stops on the last line, b in row 4 counting
             // from 0.
             l.MoveSelection(10);
             // With a no longer kept and silent in the latest search, nothing holds it in the
             // list. b goes up from row 4 to row 3 and stays selected.
             l.SetKept({}, {"gone.example"});
         },
         {"# Favourites and recent", "gone.example", "# Servers", "b"},
         "b"},
    });
}

// The crash that was: a favourite selected and dropped with F2, then F5;
// when that search ended the list shrank under the selected line.
TEST(BrowserList, AFavouriteDroppedAndRefreshedAway) {
    // Run with one favourite and with two, since dropping the last line leaves an empty list in
    // one case and a shorter one in the other.
    for (const std::vector<std::string> &favourites :
         {std::vector<std::string>{"f1"}, std::vector<std::string>{"f1", "f2"}}) {
        SCOPED_TRACE(favourites.size());
        const bool two = favourites.size() == 2;
        RunSteps({
            {"searched: the master cannot be reached, the favourites answer",
             [&](browser_list_t &l) {
                 l.BeginSearch();
                 l.SetKept(favourites, {});
                 for (const std::string &f : favourites) {
                     l.AddReply(f, Reply(20));
                 }
                 l.EndSearch();
                 // With two favourites this moves from f1 to f2; with one there is nowhere to go
                 // and f1 stays selected.
                 l.MoveSelection(1);
             },
             two ? std::vector<std::string>{"# Favourites and recent", "f1", "f2"}
                 : std::vector<std::string>{"# Favourites and recent", "f1"},
             two ? "f2" : "f1"},
            {"F2 takes it off",
             [](browser_list_t &l) {
                 // Taken as a string of its own, because SelectedServer returns a pointer and the
                 // list it comes from is about to change.
                 const std::string off = l.SelectedServer()->address;
                 // The server has answered, so losing its place as a favourite only moves it under
                 // "# Servers". With one favourite nothing kept is left, and the view then has no
                 // headings at all.
                 l.SetKept(
                     off == "f2" ? std::vector<std::string>{"f1"} : std::vector<std::string>{}, {});
             },
             two ? std::vector<std::string>{"# Favourites and recent", "f1", "# Servers", "f2"}
                 : std::vector<std::string>{"f1"},
             two ? "f2" : "f1"},
            {"F5, and the search ends without it",
             [&](browser_list_t &l) {
                 // No reply arrives between the two calls. f2, neither kept nor heard from, is
                 // dropped from row 3 and the selection falls back to f1 in row 1; in the case of
                 // one favourite nothing remains to select.
                 l.BeginSearch();
                 l.EndSearch();
             },
             two ? std::vector<std::string>{"# Favourites and recent", "f1"} : kNone,
             two ? "f1" : ""},
        });
    }
}

TEST(BrowserList, TheStatusCountsWhatIsListedAndSaysWhatFailed) {
    // Each world starts from the search state set in the loop below, 2 of 9 servers queried, and
    // alters only what its case is about.
    struct Case {
        const char *why;
        std::function<void(browser_list_t &, browser_search_state_t &)> world;
        const char *status;
    };
    const auto answered = [](browser_list_t &l, int count) {
        for (int i = 0; i < count; ++i) {
            l.AddReply("10.0.0." + std::to_string(i + 1), Reply(5 + i));
        }
    };
    // Uses 10.0.1.x, apart from the 10.0.0.x of answered, so the two groups never share an address
    // and their counts can be checked side by side.
    const auto foreign = [](browser_list_t &l, int count) {
        browser_reply_t r = Reply(5);
        r.compatible = false;
        for (int i = 0; i < count; ++i) {
            l.AddReply("10.0.1." + std::to_string(i + 1), r);
            l.AddReply("10.0.1." + std::to_string(i + 1), r); // twice: counted once
        }
    };
    // The number of servers comes from the search state, the answers from the list. With 9 known,
    // 5 answering and 3 of another protocol, those 3 are left out of the answered count and named
    // separately.
    const Case cases[] = {
        {"searching", [](browser_list_t &, browser_search_state_t &s) { s.searching = true; },
         "Querying 2 of 9 servers"},
        {"the master's list still to come",
         [](browser_list_t &, browser_search_state_t &s) {
             s.searching = true;
             // No known servers during a search means the master's list has not come yet, so the
             // text speaks of the master instead of "0 of 0".
             s.servers = 0;
             s.queried = 0;
         },
         "Asking the master server m.example..."},
        {"the master's name looked up",
         [](browser_list_t &, browser_search_state_t &s) { s.master_lookup = true; },
         "Looking up m.example..."},
        {"all listed", [&](browser_list_t &l, browser_search_state_t &) { answered(l, 1); },
         "9 servers, 1 answered"},
        {"others of another protocol",
         [&](browser_list_t &l, browser_search_state_t &) {
             answered(l, 5);
             foreign(l, 3);
         },
         "9 servers, 5 answered; 3 left out (unknown protocol)"},
        {"the master failed, a favourite answered",
         [&](browser_list_t &l, browser_search_state_t &s) {
             answered(l, 1);
             // One server also checks the singular, "1 server" where other cases have "9 servers".
             s.servers = 1;
             s.master_problem = "the name could not be looked up";
         },
         "1 server, 1 answered; master server m.example: the name could not be looked up"},
        {"the master failed, nothing answered",
         [](browser_list_t &, browser_search_state_t &s) {
             // With nothing to count the problem stands alone, and the line then begins with a
             // capital.
             s.servers = 0;
             s.master_problem = "the name could not be looked up";
         },
         "Master server m.example: the name could not be looked up"},
        {"the master did not answer",
         [](browser_list_t &, browser_search_state_t &s) {
             s.servers = 0;
             // This problem is a whole sentence, unlike the lookup failure. Placed after a colon
             // it would name the master twice, so the expected status is worded as one sentence.
             s.master_problem = "The master server did not answer.";
         },
         "Master server m.example did not answer"},
        {"local network",
         [&](browser_list_t &l, browser_search_state_t &s) {
             s.lan = true;
             // The count on a local network is that of the list; search.servers is still 9 here
             // and must not show.
             answered(l, 2);
             foreign(l, 1);
         },
         "2 found on the local network; 1 left out (unknown protocol)"},
        {"local network, a favourite asked directly",
         [&](browser_list_t &l, browser_search_state_t &s) {
             s.lan = true;
             l.SetKept({"10.0.0.2"}, {});
             answered(l, 2);
         },
         "1 found on the local network; 1 of the favourite and recent servers answered"},
        {"filters",
         [&](browser_list_t &l, browser_search_state_t &) {
             answered(l, 2);
             browser_choices_t choices;
             choices.hide_empty = true;
             choices.games = kDoomMissionMask;
             // This is the filter that hides both servers: each has one player and runs Doom II,
             // but an empty description. The status must still name all three filters.
             choices.text = "Night";
             l.SetChoices(choices);
         },
         "9 servers, 2 answered; 0 shown (no empty, Doom only, \"Night\")"},
    };
    for (const Case &c : cases) {
        browser_list_t list;
        list.BeginSearch();
        browser_search_state_t search;
        search.master = "m.example";
        search.servers = 9;
        search.queried = 2;
        c.world(list, search);
        // Comes after the case's changes, so that the status counts lines which include the
        // replies just added.
        list.Rebuild();
        EXPECT_EQ(list.StatusText(search, "Doom"), c.status) << c.why;
    }
}

TEST(BrowserText, TheDetailsShowTheWholeDescriptionWhereItFits) {
    const std::string words = "Friday night deathmatch on the big maps, all weapons, "
                              "no exits, bring friends and plenty of snacks for the night";
    // Broken at the width of 76, it leaves 24 letters for the second row.
    const std::string word(100, 'w'); // one word longer than a line
    struct Case {
        const char *why;
        std::string description;
        std::string version;
        std::vector<std::string> description_rows; // the lines above the facts
    };
    // Long enough to push the facts onto a second row, which the description has to give up.
    const std::string long_version(40, 'v'); // facts of two lines
    // The first row of words ends at "bring" with 69 characters; " friends" would make 77, one
    // over the width of 76. In the doubled text the dots count towards the width as well: the
    // second row, cut after "on the" and given its three dots, is exactly 76 long.
    const Case cases[] = {
        {"short", "Co-op", "3.1.0", {"Co-op"}},
        {"two rows, broken at a space",
         words,
         "3.1.0",
         {"Friday night deathmatch on the big maps, all weapons, no exits, bring",
          "friends and plenty of snacks for the night"}},
        {"a long word is split, not lost", word, "3.1.0", {word.substr(0, 76), word.substr(76)}},
        {"beyond the rows: ends in dots",
         words + " " + words,
         "3.1.0",
         {"Friday night deathmatch on the big maps, all weapons, no exits, bring",
          "friends and plenty of snacks for the night Friday night deathmatch on the..."}},
        {"facts of two rows leave one",
         words,
         long_version,
         {"Friday night deathmatch on the big maps, all weapons, no exits, bring..."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        browser_server_t s = Entry("10.0.0.1:2342", 1, 4, 20, c.description.c_str());
        s.game_mission = MISSION_DOOM2;
        s.game_mode = MODE_COMMERCIAL;
        s.version = c.version;
        const std::vector<std::string> lines = BrowserDetailsText(&s, false);
        ASSERT_LE(lines.size(), static_cast<size_t>(kBrowserDetailsRows));
        for (const std::string &line : lines) {
            EXPECT_LE(line.size(), static_cast<size_t>(kBrowserListWidth)) << line;
        }
        // Takes no more lines than there are, so a result that is too short fails the comparison
        // instead of running past the end of the vector.
        const std::vector<std::string> top(
            lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                               std::min(lines.size(), c.description_rows.size())));
        EXPECT_EQ(top, c.description_rows);
        // Guards the index below. The facts must begin right after the expected rows, which also
        // shows that the description took no row more than it should.
        ASSERT_GT(lines.size(), c.description_rows.size());
        EXPECT_THAT(lines[c.description_rows.size()],
                    testing::StartsWith("Doom II (commercial), version "));
    }
}

} // namespace
