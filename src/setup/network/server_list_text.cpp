// The server browser's list as text.
#include "setup/network/server_list_text.h"

#include <algorithm>
#include <cstdio>

#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "tallowmere/tui_draw.h"

namespace {

// Appends one character of text at p to out, or "?" for a control
// character or a broken sequence; moves p past what it read.
void AppendPrintable(std::string &out, const char *&p) {
    // The start is kept so that a character of several bytes is copied whole once the decoder has
    // moved p past it.
    const char *start = p;
    const unsigned int c = TUI_UTF8_Decode(&p);
    // The decoder returns 0 without moving p, so the step has to be made here; without it
    // BrowserCleanText would loop on the same byte for good.
    if (c == 0) {
        ++p; // not UTF-8: one byte goes
        out += '?';
    } else if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
        // Codes 0x80 to 0x9f are valid UTF-8 of two bytes, and p is already past both, so such a
        // pair gives one "?".
        out += '?';
    } else {
        out.append(start, p);
    }
}

// Counting stops at the first broken sequence, so the figure covers the whole text only when that
// text is valid UTF-8.
int Columns(const std::string &text) {
    return static_cast<int>(TUI_UTF8_Strlen(text.c_str()));
}

// The mode indexes the table, so the names must keep the order of the mode constants. The range
// test comes first because a server's reply can carry a value outside it.
const char *ModeName(int mode) {
    static const char *const names[] = {"shareware", "registered", "commercial", "retail",
                                        "undetermined"};
    return mode >= 0 && mode < static_cast<int>(std::size(names)) ? names[mode] : "unknown";
}

} // namespace

// Null reads as empty text. A tab or line break counts as a control character too, so "a", tab,
// "b" becomes "a?b" and the result stays on one line.
std::string BrowserCleanText(const char *text) {
    std::string clean;
    for (const char *p = text != nullptr ? text : ""; *p != '\0';) {
        AppendPrintable(clean, p);
    }
    return clean;
}

// Counts characters, not bytes, so a cut never splits a valid sequence. A broken byte is copied as
// it is and counts as one column. "Doom II" at width 10 gets three spaces. The width must not be
// negative, since the padding count is cast to an unsigned type.
std::string BrowserFitText(const std::string &text, int width) {
    std::string out;
    int columns = 0;
    for (const char *p = text.c_str(); *p != '\0' && columns < width; ++columns) {
        const char *start = p;
        if (TUI_UTF8_Decode(&p) == 0) {
            ++p;
        }
        out.append(start, p);
    }
    out.append(static_cast<size_t>(width - columns), ' ');
    return out;
}

std::string BrowserTrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Fills each line with as many words as fit. Runs of spaces shrink to one, and a text of spaces
// alone gives no lines at all.
std::vector<std::string> BrowserWrapText(const std::string &text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    // The bound includes text.size() so that the last word, which has no space after it, is
    // handled too; start then becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        // Moved on before the test for an empty word, or the continue below would find the same
        // space again and never finish.
        start = end + 1;
        if (word.empty()) {
            continue;
        }
        // The 1 is the joining space: at width 5, "ab" and "cd" make 2 + 1 + 2 = 5 and share a
        // line.
        if (!line.empty() && Columns(line) + 1 + Columns(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    // Only a word wider than the line is cut here, and its tail is dropped. WrapWhole avoids that
    // by splitting such words beforehand.
    for (std::string &l : lines) {
        l = BrowserTrimRight(BrowserFitText(l, width));
    }
    return lines;
}

namespace {

// The text broken at spaces, and inside a word longer than a line, so that
// nothing of it is lost.
std::vector<std::string> WrapWhole(const std::string &text, int width) {
    // A space is put into every run of width characters that goes on, and the normal wrapping then
    // breaks there. At width 4, "abcdefghij" becomes "abcd efgh ij".
    std::string pieces;
    int run = 0;
    for (const char *p = text.c_str(); *p != '\0';) {
        const char *start = p;
        if (TUI_UTF8_Decode(&p) == 0) {
            ++p;
        }
        if (*start == ' ') {
            run = 0;
        } else if (run++ == width) {
            pieces += ' ';
            // The character that caused the break is the first of the new run, so the count
            // restarts at 1 and not 0.
            run = 1;
        }
        pieces.append(start, p);
    }
    return BrowserWrapText(pieces, width);
}

} // namespace

const char *BrowserGameTitle(int mission, int mode) {
    // Made a std::string because comparing two char pointers would compare addresses, not text.
    if (IwadFileForGame(mission, mode) != std::string("unknown.wad")) {
        return IwadTitleForGame(mission, mode);
    }
    return IwadTitleForGame(mission, MODE_UNDETERMINED);
}

// Every field is padded to its fixed width, which keeps the line in step with the column
// constants: 2 marks + 6 ping + 1 = 9 for the address, + 21 + 1 = 31 for players, + 7 + 1 = 39 for
// the game, + 10 + 1 = 50 for the description, which ends at 75. Change a width and its column
// constants together.
std::string BrowserServerLine(const browser_list_t &list, const browser_server_t &s,
                              bool searching) {
    std::string line = list.IsFavourite(s.address) ? "*" : " ";
    line += s.iwad_missing ? "!" : " ";
    char ping[16];
    if (s.answered) {
        // The cap keeps the text within the six columns: "9999ms" is exactly six characters.
        TUI_snprintf(ping, sizeof(ping), "%dms", std::min(s.ping, kBrowserMaxPingShown));
    } else {
        TUI_snprintf(ping, sizeof(ping), "%s",
                     !s.problem.empty() ? "?"
                     : searching        ? "..."
                                        : "down");
    }
    const std::string ping_text = ping;
    // Right-aligns the ping: "45ms" gets two spaces before it. The min keeps the unsigned
    // subtraction from wrapping round when the text is longer than six.
    line +=
        std::string(static_cast<size_t>(kBrowserPingWidth) - std::min<size_t>(ping_text.size(), 6),
                    ' ') +
        ping_text + " ";
    line += BrowserFitText(s.address, kBrowserAddressWidth) + " ";
    char players[16] = "";
    if (s.answered) {
        TUI_snprintf(players, sizeof(players), "%u/%u", s.player_count, s.player_limit);
    }
    line += BrowserFitText(players, kBrowserPlayersWidth) + " ";
    line +=
        BrowserFitText(s.answered ? BrowserGameName(s.game_mission) : "", kBrowserGameWidth) + " ";
    line += BrowserFitText(s.answered           ? s.description
                           : !s.problem.empty() ? "Name not found: " + s.problem
                                                : "",
                           kBrowserDescriptionWidth);
    return line;
}

std::string BrowserHeadingLine(const char *heading) {
    std::string text = "\xe2\x94\x80\xe2\x94\x80 "; // "── "
    text += heading;
    text += " ";
    // The prefix is 3 columns although it takes 7 bytes. The heading is counted in bytes, so it
    // must be ASCII. "Servers" gives 3 + 7 + 1 = 11, and 64 dashes fill the line to 75.
    int width = 3 + static_cast<int>(std::string(heading).size()) + 1;
    while (width < kBrowserLineWidth) {
        text += "\xe2\x94\x80";
        ++width;
    }
    return text;
}

// What is said for a server as the selection reaches it, from what its line
// shows: "address, 3 of 4 players, 12ms, description" (players only when
// anyone plays; a server without an answer says why, as its line does).
std::string BrowserServerWords(const browser_list_t &list, const browser_server_t &s,
                               bool searching) {
    std::string words = s.address;
    if (list.IsFavourite(s.address)) {
        words += ", favourite";
    }
    if (!s.answered) {
        words += !s.problem.empty() ? ", name not found: " + s.problem
                 : searching        ? ", waiting for an answer"
                                    : ", down";
        return words;
    }
    char facts[64];
    if (s.player_count > 0) {
        TUI_snprintf(facts, sizeof(facts), ", %u of %u players", s.player_count, s.player_limit);
        words += facts;
    }
    // The game column, which the eye reads on every line.
    const std::string game = BrowserGameName(s.game_mission);
    words += ", " + (game == "?" ? std::string("unknown game") : game);
    TUI_snprintf(facts, sizeof(facts), ", %dms", std::min(s.ping, kBrowserMaxPingShown));
    words += facts;
    if (!s.description.empty()) {
        words += ", " + s.description;
    }
    if (s.iwad_missing) {
        words +=
            ", " + std::string(IwadFileForGame(s.game_mission, s.game_mode)) + " not installed";
    }
    return words;
}

// The result runs from the description down to the facts, but the facts are wrapped first because
// their row count decides how much room the description has.
std::vector<std::string> BrowserDetailsText(const browser_server_t *s, bool searching) {
    if (s == nullptr) {
        return {};
    }
    if (!s->answered) {
        const std::string why = !s->problem.empty()
                                    ? "The name could not be looked up: " + s->problem
                                : searching ? "Waiting for an answer..."
                                            : "No answer: the server seems to be down.";
        std::vector<std::string> lines = {s->address};
        for (const std::string &line : BrowserWrapText(why, kBrowserListWidth)) {
            lines.push_back(line);
        }
        return lines;
    }
    char facts[192];
    TUI_snprintf(facts, sizeof(facts), "%s (%s), version %s, %u/%u players, %dms",
                 BrowserGameTitle(s->game_mission, s->game_mode), ModeName(s->game_mode),
                 s->version.empty() ? "?" : s->version.c_str(), s->player_count, s->player_limit,
                 s->ping);
    std::string second = facts;
    // Only one note is added: a game in progress takes precedence over a missing IWAD.
    if (s->game_running != 0) {
        second += "; game in progress";
    } else if (s->iwad_missing) {
        const std::string file = IwadFileForGame(s->game_mission, s->game_mode);
        second += file != "unknown.wad" ? "; " + file + " not installed"
                                        : "; no installed IWAD matches this game";
    }
    const std::vector<std::string> fact_lines = BrowserWrapText(second, kBrowserListWidth);
    // The description takes the rows the facts leave; what still does not
    // fit ends in "..." (the words said for the server hold it whole).
    const size_t rows = fact_lines.size() < static_cast<size_t>(kBrowserDetailsRows)
                            ? static_cast<size_t>(kBrowserDetailsRows) - fact_lines.size()
                            : 1;
    std::vector<std::string> lines =
        WrapWhole(BrowserCleanText(s->description.c_str()), kBrowserListWidth);
    // An empty description still takes one blank row, so the facts never move up into its place.
    if (lines.empty()) {
        lines.emplace_back();
    }
    // The last row kept is cut to 73 columns, so that with the three dots it ends within the 76 of
    // the list.
    if (lines.size() > rows) {
        lines.resize(rows);
        lines.back() =
            BrowserTrimRight(BrowserFitText(lines.back(), kBrowserListWidth - 3)) + "...";
    }
    lines.insert(lines.end(), fact_lines.begin(), fact_lines.end());
    return lines;
}

std::string BrowserHeaderLine(int sort, bool descending) {
    struct column_t {
        int x;
        const char *name;
        int sort;
    };
    const column_t columns[] = {
        {kBrowserColPing + 1, "Ping", BROWSER_SORT_PING},
        {kBrowserColAddress, "Address", BROWSER_SORT_ADDRESS},
        {kBrowserColPlayers, "Players", BROWSER_SORT_PLAYERS},
        {kBrowserColGame, "Game", BROWSER_SORT_GAME},
        {kBrowserColDescription, "Description", BROWSER_SORT_DESCRIPTION},
    };
    std::string line;
    int width = 0;
    for (const column_t &c : columns) {
        // Pads up to the column's start, or by nothing when the text before has reached it:
        // "Players" with its arrow fills 31 to 38, and "Game" follows directly at 39.
        line.append(static_cast<size_t>(std::max(0, c.x - width)), ' ');
        width = std::max(width, c.x);
        line += c.name;
        width += static_cast<int>(std::string(c.name).size());
        if (sort == c.sort) {
            line += descending ? "\xe2\x96\xbc" : "\xe2\x96\xb2"; // ▼ ▲
            // The arrow is three bytes but one column, which is why the width is tracked apart
            // from line.size().
            ++width;
        }
    }
    return BrowserFitText(line, kBrowserListWidth);
}

// The ranges touch, so the gap after a column belongs to it: 30 sorts by address. The two mark
// columns and the scroll bar's column, 75, give -1.
int BrowserSortAtColumn(int column) {
    if (column >= kBrowserColPing && column < kBrowserColAddress) {
        return BROWSER_SORT_PING;
    }
    if (column >= kBrowserColAddress && column < kBrowserColPlayers) {
        return BROWSER_SORT_ADDRESS;
    }
    if (column >= kBrowserColPlayers && column < kBrowserColGame) {
        return BROWSER_SORT_PLAYERS;
    }
    if (column >= kBrowserColGame && column < kBrowserColDescription) {
        return BROWSER_SORT_GAME;
    }
    if (column >= kBrowserColDescription && column < kBrowserLineWidth) {
        return BROWSER_SORT_DESCRIPTION;
    }
    return -1;
}

// Cleaning comes before the cut, so that each "?" is counted as the column it takes.
std::string BrowserDescriptionText(const char *description, int width) {
    return BrowserTrimRight(BrowserFitText(BrowserCleanText(description), width));
}
