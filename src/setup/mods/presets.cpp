// Mod presets: the file's form, the list's editing rules and the game
// parameters of a preset.
//
// Index: reading the file; writing it; names; editing; launching.
#include "setup/mods/presets.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <map>
#include <set>

#include "base/m_misc.h"
#include "gamedata/iwad.h"
#include "platform/platform_paths.h"
#include "setup/core/mode.h"

namespace {

// The first lines of every file we write; read back, they are not taken
// for the user's own comments.
constexpr const char *kHeader[] = {
    "# Quillvane Setup: mod presets, one [name] section each (see the manual page).",
    "# Lines the setup does not understand are kept as they are.",
};

// Known only ahead of the first section. Inside a preset the same word is an unknown line and is
// kept with that preset.
constexpr const char *kReturnWord = "return-after-game";
constexpr const char *kDefaultGame = "doom";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Blanks and carriage returns: a line read back has lost those at its end.
bool IsTrimmed(char c) {
    return IsBlank(c) || c == '\r';
}

// The result is a view into the caller's text, so that text must outlive it; callers that keep the
// result make a string of it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// An exact comparison: "Doom" with a capital is not a game name here.
bool IsGameName(std::string_view name) {
    return std::any_of(std::begin(game_table), std::end(game_table),
                       [name](const game_entry_t &game) { return name == game.name; });
}

// The game a preset without a "game" line belongs to: the one whose IWADs
// include its IWAD.
std::string GameOfIwad(const std::string &iwad) {
    // Only the last part of a path is compared, letter case ignored, so a full path and a bare
    // file name give the same game. An IWAD the table does not know, or whose mission is in no
    // game's mask, ends at kDefaultGame.
    const char *name = M_FileNamePart(iwad.c_str());
    for (const iwad_entry_t &entry : IwadTable()) {
        if (M_StringCaseEqual(name, entry.file_name)) {
            for (const game_entry_t &game : game_table) {
                if ((game.mask & (1 << entry.mission)) != 0) {
                    return game.name;
                }
            }
        }
    }
    return kDefaultGame;
}

// The whole text has to be the number: "3x" leaves the end short of the text, while an empty text
// or a value too big for an int sets the error. All these give no value, as does a number outside
// min and max.
std::optional<int> ParseNumber(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

// The words of a value separated by blanks.
std::vector<std::string_view> Words(std::string_view text) {
    // The words are views into the text. Blanks in a row or at the end make no empty words,
    // because a word is added only when end has moved past start.
    std::vector<std::string_view> words;
    size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && IsBlank(text[start])) {
            ++start;
        }
        size_t end = start;
        while (end < text.size() && !IsBlank(text[end])) {
            ++end;
        }
        if (end > start) {
            words.push_back(text.substr(start, end - start));
        }
        start = end;
    }
    return words;
}

bool IsDehExtension(const std::string &path) {
    // Working on the file name alone keeps a folder such as "old.deh" from turning the WADs in it
    // into patches. The name is lowered first, so "FIX.DEH" counts as well.
    std::string name = M_FileNamePart(path.c_str());
    M_MakeLowerCase(name);
    return M_HasSuffix(name, ".deh") || M_HasSuffix(name, ".bex") || M_HasSuffix(name, ".hhe") ||
           M_HasSuffix(name, ".seh");
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a UTF-8 byte above 0x7f would be negative where char is signed and so
        // pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// UTF-8 bytes of the form 10xxxxxx continue a character; any other byte begins one.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters, not bytes: a name may hold UTF-8.
size_t CharCount(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

// The first `chars` characters of the text, the white space after them trimmed.
std::string CutName(const std::string &text, size_t chars) {
    size_t end = 0;
    // A character is counted at its first byte, and the cut falls before the first byte of the one
    // too many. Two characters of "aéb" give "aé": the count reaches 2 at the "b", at byte 3, so
    // the two bytes of "é" are never parted.
    for (size_t kept = 0; end < text.size(); ++end) {
        if (!IsContinuationByte(text[end]) && kept++ == chars) {
            break;
        }
    }
    return std::string(Trim(std::string_view(text).substr(0, end)));
}

// Control characters as spaces, the ends trimmed.
std::string WithoutControlCharacters(const std::string &text) {
    // Each control byte becomes one space, so words parted by a tab stay apart, and those at the
    // ends are then trimmed off.
    std::string clean = text;
    for (char &c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            c = ' ';
        }
    }
    return std::string(Trim(clean));
}

// Names are unique within a game, ASCII letter case ignored.
std::string NameKey(const std::string &game, const std::string &name) {
    // The line break parts game and name, and neither game names nor mended names hold one, so two
    // different pairs cannot give the same key.
    std::string key = game + '\n' + name;
    M_MakeLowerCase(key);
    return key;
}

// ---------------------------------------------------------------- reading

struct parser_t {
    preset_list_t list;
    // The caller's list, which only grows here; problems already in it stay.
    std::vector<preset_problem_t> &problems;
    // This list and start_lines grow with list.presets, one entry each in StartPreset, and Finish
    // reads all three by the same index.
    std::vector<bool> has_game;   // per preset: it named its game
    std::vector<int> start_lines; // per preset: the line of its name
    int line_number = 0;

    void Problem(std::string reason) { problems.push_back({line_number, std::move(reason)}); }

    // Null until the first section starts. The pointer is good only until StartPreset adds another
    // preset, which may move them all.
    preset_t *Current() { return list.presets.empty() ? nullptr : &list.presets.back(); }

    void StartPreset(std::string_view line) {
        // A section that cannot be taken still collects its lines, so that
        // they do not go into the preset before it.
        list.presets.emplace_back();
        has_game.push_back(false);
        start_lines.push_back(line_number);
        // The length test also keeps size() - 2 below from wrapping around for a lone "[". A "[]"
        // passes it and is then reported for its empty name.
        if (line.size() < 2 || line.back() != ']') {
            Problem("a preset's name is written as [name]");
            return;
        }
        list.presets.back().name = std::string(Trim(line.substr(1, line.size() - 2)));
        if (list.presets.back().name.empty()) {
            Problem("a preset needs a name");
        }
    }

    // A file line: "wad PATH", "deh PATH", "off PATH", or "off deh PATH"
    // and "off wad PATH" where the name does not say the kind. An absolute
    // path never starts with a word, so the two cannot be confused.
    void AddFile(std::string_view word, std::string_view value) {
        preset_file_t file;
        file.enabled = word != "off";
        std::string_view path = value;
        // The kind counts only when a blank follows it, so in "off deh /mods/fix.txt" the word is
        // taken off and "/mods/fix.txt" stays.
        const auto starts_with_kind = [&path](std::string_view kind) {
            return path.size() > kind.size() && path.substr(0, kind.size()) == kind &&
                   IsBlank(path[kind.size()]);
        };
        if (word == "deh") {
            file.kind = PRESET_FILE_DEH;
        } else if (word == "off") {
            if (starts_with_kind("deh") || starts_with_kind("wad")) {
                file.kind = path[0] == 'd' ? PRESET_FILE_DEH : PRESET_FILE_WAD;
                path = Trim(path.substr(3));
            } else {
                // A plain "off" line has no kind of its own, so the file's extension gives it;
                // AppendPreset relies on the same rule when it decides whether to write the kind.
                file.kind = PresetFileKindOf(std::string(path));
            }
        }
        file.path = std::string(path);
        // Tested after the kind word is gone, as that word would make an absolute path look
        // relative. A refused line is reported and not added to the preset.
        if (!PLAT_IsAbsolutePath(file.path)) {
            Problem("\"" + std::string(word) + "\" takes an absolute path");
            return;
        }
        Current()->files.push_back(std::move(file));
    }

    void Option(preset_t &preset, std::string_view word, std::string_view value,
                std::string_view raw) {
        // Only "warp" uses the words. The other options take the value whole, so that a path with
        // spaces in it stays in one piece.
        const std::vector<std::string_view> words = Words(value);
        if (word == "game") {
            if (!IsGameName(value)) {
                Problem("\"game\" takes doom, heretic, hexen or strife");
                return;
            }
            preset.game = std::string(value);
            // Noted apart from preset.game, so that Finish knows which presets still need their
            // game worked out from the IWAD.
            has_game.back() = true;
        } else if (word == "iwad") {
            const std::string iwad(value);
            // A name without a folder must be a known IWAD file name; an absolute path may end in
            // any name.
            if (!PLAT_IsAbsolutePath(iwad) && !IsIwadFileName(iwad.c_str())) {
                Problem("\"iwad\" takes an IWAD's file name or an absolute path");
                return;
            }
            preset.iwad = iwad;
        } else if (word == "wad" || word == "deh" || word == "off") {
            AddFile(word, value);
        } else if (word == "skill") {
            const std::optional<int> skill = ParseNumber(value, kMinPresetSkill, kMaxPresetSkill);
            if (!skill) {
                Problem("\"skill\" takes a number from 1 to 5");
                return;
            }
            preset.skill = *skill;
        } else if (word == "warp") {
            // One number is a map and leaves the episode at 0: "warp 5" gives 0 and 5, "warp 2 5"
            // gives 2 and 5. With no words or more than two both stay empty, which is the error
            // below. An episode of 0 is refused when written out, since 0 stands for "no episode".
            std::optional<int> first;
            std::optional<int> second;
            if (words.size() == 1) {
                second = ParseNumber(words[0], 1, kMaxPresetWarpMap);
                first = 0;
            } else if (words.size() == 2) {
                first = ParseNumber(words[0], 1, kMaxPresetWarpEpisode);
                second = ParseNumber(words[1], 1, kMaxPresetWarpMap);
            }
            if (!first || !second) {
                Problem("\"warp\" takes a map, or an episode and a map");
                return;
            }
            preset.warp_episode = *first;
            preset.warp_map = *second;
        } else if (word == "nomonsters" || word == "fast" || word == "respawn" || word == "last") {
            if (!value.empty()) {
                Problem("\"" + std::string(word) + "\" stands alone on its line");
                return;
            }
            // The outer test lets in just these four words, so the final branch can only be
            // "last". Several presets of a game may carry that one; Finish settles which keeps it.
            bool &flag = word == "nomonsters" ? preset.no_monsters
                         : word == "fast"     ? preset.fast
                         : word == "respawn"  ? preset.respawn
                                              : preset.last_launched;
            flag = true;
        } else if (word == "parameters") {
            // A second "parameters" line replaces the first, whereas file lines add up.
            preset.parameters = std::string(value);
        } else {
            // The raw line is kept, not the trimmed one, so its indentation survives being written
            // again.
            preset.other_lines.emplace_back(raw);
        }
    }

    void Line(std::string_view raw) {
        const std::string_view line = Trim(raw);
        if (line.empty()) {
            return;
        }
        // Tested before comments and options, so a bracket at the start always opens a section,
        // even a malformed one. No kept line can therefore begin with "[" after its blanks.
        if (line.front() == '[') {
            StartPreset(line);
            return;
        }
        preset_t *preset = Current();
        if (line.front() == '#') {
            // Ours are written again anyway; the user's are kept.
            if (preset == nullptr) {
                // The comparison is with the trimmed line, so one of our header lines is
                // recognised even if it was indented. Without this test the header would be
                // repeated at each saving.
                if (std::find(std::begin(kHeader), std::end(kHeader), line) == std::end(kHeader)) {
                    list.header_lines.emplace_back(raw);
                }
            } else {
                preset->other_lines.emplace_back(raw);
            }
            return;
        }
        // The word ends at the first blank; a line without one, such as "fast", has an empty
        // value.
        size_t space = 0;
        while (space < line.size() && !IsBlank(line[space])) {
            ++space;
        }
        const std::string_view word = line.substr(0, space);
        const std::string_view value = Trim(line.substr(space));
        if (preset == nullptr) {
            // The last valid line wins. One with another value is reported and leaves the setting
            // as it was.
            if (word == kReturnWord && (value == "yes" || value == "no")) {
                list.return_after_game = value == "yes";
            } else if (word == kReturnWord) {
                Problem(std::string("\"") + kReturnWord + "\" takes yes or no");
            } else {
                list.header_lines.emplace_back(raw);
            }
            return;
        }
        Option(*preset, word, value, raw);
    }

    // Names are checked once the whole preset is read: its game may come
    // after its first lines. A name the window could not have given (too
    // long, a control character, another preset's) is mended rather than
    // lost, and said; the file is copied aside before it is written again.
    void Finish() {
        // The kept presets go into a new list. Nameless ones are left out, so from there on an
        // index in it may be lower than i, which still belongs to has_game and start_lines.
        std::vector<preset_t> presets;
        std::set<std::string> taken;           // NameKey of each name kept
        std::map<std::string, size_t> last_of; // game -> its preset launched last
        for (size_t i = 0; i < list.presets.size(); ++i) {
            preset_t &preset = list.presets[i];
            if (!has_game[i]) {
                // This must come before the name is checked, as names need to be unique only
                // within one game.
                preset.game = preset.iwad.empty() ? kDefaultGame : GameOfIwad(preset.iwad);
            }
            if (preset.name.empty()) {
                continue; // reported where it starts
            }
            const std::string given = preset.name;
            // Control characters go first and the cut comes second, so that the limit is applied
            // to the name as it will be kept.
            std::string base = CutName(WithoutControlCharacters(given), kMaxPresetNameLength);
            const char *why = nullptr;
            // The given name was trimmed when read, so a difference means one of two things: a
            // control character was replaced or the name was cut. When both happened, the control
            // character is the reason told.
            if (base != given) {
                why = HasControlCharacter(given) ? "it held a control character"
                                                 : "it was longer than 40 characters";
            }
            if (base.empty()) {
                base = "Preset"; // nothing was left of it
            }
            std::string name = base;
            // The preset that comes first in the file keeps its name; a second "Maps" becomes
            // "Maps (2)", a third "Maps (3)". The base is shortened to make room: " (2)" takes 4
            // of the 40 characters and leaves 36. The suffix is plain ASCII, so its size in bytes
            // is also its count of characters.
            for (int n = 2; taken.count(NameKey(preset.game, name)) != 0; ++n) {
                const std::string suffix = " (" + std::to_string(n) + ")";
                name = CutName(base, kMaxPresetNameLength - suffix.size()) + suffix;
                why = "another preset of this game has this name";
            }
            if (why != nullptr) {
                // The section's own line is given, because line_number already stands at the end
                // of the file by now.
                problems.push_back({start_lines[i], "the preset \"" + given + "\" is now \"" +
                                                        name + "\": " + why});
            }
            preset.name = name;
            taken.insert(NameKey(preset.game, name));
            if (preset.last_launched) {
                // presets.size() is the index this preset gets from the push_back below, so this
                // has to run before it. When the game already has an entry, the earlier preset
                // loses its mark and the later one in the file keeps it.
                const auto [at, first] = last_of.try_emplace(preset.game, presets.size());
                if (!first) {
                    presets[at->second].last_launched = false;
                    at->second = presets.size();
                }
            }
            presets.push_back(std::move(preset));
        }
        list.presets = std::move(presets);
    }
};

// ---------------------------------------------------------------- writing

void AppendLine(std::string &text, std::string_view line) {
    text += line;
    // On a system whose line end has a carriage return, ParsePresets takes it off again.
    text += PLAT_LINE_END;
}

void AppendPreset(std::string &text, const preset_t &preset) {
    // The brackets need no escaping: the name "a]" is written "[a]]", and StartPreset removes just
    // the first and the last character.
    AppendLine(text, "[" + preset.name + "]");
    // Written even when the game was only worked out from the IWAD, so the next reading does not
    // have to work it out again.
    AppendLine(text, "game " + preset.game);
    if (!preset.iwad.empty()) {
        AppendLine(text, "iwad " + preset.iwad);
    }
    for (const preset_file_t &file : preset.files) {
        const bool deh = file.kind == PRESET_FILE_DEH;
        if (file.enabled) {
            AppendLine(text, (deh ? "deh " : "wad ") + file.path);
        } else {
            // A file whose name does not say its kind keeps it.
            const bool say_kind = PresetFileKindOf(file.path) != file.kind;
            // A switched-off patch named "fix.txt" has to be written with "off deh", since a plain
            // "off" would bring it back as a WAD. With "fix.deh" the short form is enough.
            AppendLine(text, std::string(say_kind ? (deh ? "off deh " : "off wad ") : "off ") +
                                 file.path);
        }
    }
    // 0 means no skill was chosen. The reader takes no number below 1, so the absence of the line
    // is the only way to say it.
    if (preset.skill != 0) {
        AppendLine(text, "skill " + std::to_string(preset.skill));
    }
    if (preset.warp_map != 0) {
        // The episode is left out when it is 0, which gives the one-number form that reads back as
        // episode 0.
        AppendLine(text, "warp " +
                             (preset.warp_episode != 0 ? std::to_string(preset.warp_episode) + " "
                                                       : std::string()) +
                             std::to_string(preset.warp_map));
    }
    if (preset.no_monsters) {
        AppendLine(text, "nomonsters");
    }
    if (preset.fast) {
        AppendLine(text, "fast");
    }
    if (preset.respawn) {
        AppendLine(text, "respawn");
    }
    if (!Trim(preset.parameters).empty()) {
        AppendLine(text, "parameters " + std::string(Trim(preset.parameters)));
    }
    if (preset.last_launched) {
        AppendLine(text, "last");
    }
    // Kept lines follow the options the setup knows, in their old order among themselves, so a
    // comment may move away from the option it stood beside.
    for (const std::string &line : preset.other_lines) {
        AppendLine(text, line);
    }
}

std::string QuotedPath(const std::string &path) {
    return "\"" + path + "\"";
}

} // namespace

preset_list_t ParsePresets(std::string_view text, std::vector<preset_problem_t> &problems) {
    // The braces fill the members in the order of their declaration, so a new member of parser_t
    // has to be matched here.
    parser_t parser{{}, problems, {}, {}, 0};
    size_t start = 0;
    while (start < text.size()) {
        // The last line needs no line break: the rest of the text is taken, and start then passes
        // the end and stops the loop.
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // Written on Windows, or edited there; a line cannot keep a
        // carriage return of its own, as one is taken off when read.
        while (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Counted before the line is read, so problems are numbered from 1; blank lines count too.
        ++parser.line_number;
        // Such a line is reported and dropped whole, even if it looks like a section's start.
        if (line.find('\0') != std::string_view::npos) {
            parser.Problem("a NUL byte");
        } else {
            parser.Line(line);
        }
        start = end + 1;
    }
    parser.Finish();
    // The list is a member, not a local variable, so without std::move it would be copied.
    return std::move(parser.list);
}

std::string FormatPresets(const preset_list_t &list) {
    std::string text;
    for (const char *line : kHeader) {
        AppendLine(text, line);
    }
    for (const std::string &line : list.header_lines) {
        AppendLine(text, line);
    }
    // Always written, and ahead of the sections, because the reader looks for it only there.
    AppendLine(text, std::string(kReturnWord) + (list.return_after_game ? " yes" : " no"));
    for (const preset_t &preset : list.presets) {
        AppendLine(text, "");
        AppendPreset(text, preset);
    }
    return text;
}

preset_file_kind_t PresetFileKindOf(const std::string &path) {
    // Every name without a patch extension counts as a WAD. The reading and writing of "off" lines
    // both depend on this, so a change to the extensions changes what lines in existing files
    // mean.
    return IsDehExtension(path) ? PRESET_FILE_DEH : PRESET_FILE_WAD;
}

// ---------------------------------------------------------------- names

std::vector<size_t> PresetsOfGame(const preset_list_t &list, const std::string &game) {
    // These are indexes into the whole list, in its order. Adding at the end leaves them good;
    // duplicating or deleting a preset shifts those after it.
    std::vector<size_t> indexes;
    for (size_t i = 0; i < list.presets.size(); ++i) {
        if (list.presets[i].game == game) {
            indexes.push_back(i);
        }
    }
    return indexes;
}

std::optional<size_t> FindPreset(const preset_list_t &list, const std::string &game,
                                 const std::string &name) {
    // The stored names are trimmed already, so the one sought is trimmed to match; letter case is
    // ignored as well.
    const std::string wanted = TrimmedPresetName(name);
    for (size_t i : PresetsOfGame(list, game)) {
        if (M_StringCaseEqual(list.presets[i].name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<size_t> LastLaunchedPreset(const preset_list_t &list, const std::string &game) {
    const std::vector<size_t> indexes = PresetsOfGame(list, game);
    // With no preset marked, the first of the game is chosen; there is no value only when the game
    // has no presets at all.
    for (size_t i : indexes) {
        if (list.presets[i].last_launched) {
            return i;
        }
    }
    if (indexes.empty()) {
        return std::nullopt;
    }
    return indexes.front();
}

std::string TrimmedPresetName(const std::string &name) {
    return std::string(Trim(name));
}

const char *PresetNameProblem(const preset_list_t &list, const std::string &game,
                              const std::string &name, std::optional<size_t> except) {
    // Returns null for a name that will do, else a fixed text that the caller need not free.
    // Trimming first lets blanks around a name pass, but a line break at an end is not trimmed and
    // is refused below.
    const std::string trimmed = TrimmedPresetName(name);
    if (trimmed.empty()) {
        return "a preset needs a name";
    }
    if (HasControlCharacter(trimmed)) {
        return "a name cannot hold a line break or a control character";
    }
    // Measured in characters, so 40 accented letters are allowed although they take more than 40
    // bytes.
    if (CharCount(trimmed) > kMaxPresetNameLength) {
        return "a name is at most 40 characters long";
    }
    for (size_t i : PresetsOfGame(list, game)) {
        // An empty `except` differs from every index, so all presets are compared. RenamePreset
        // passes the preset's own index, which lets "maps" become "Maps".
        if (i != except && M_StringCaseEqual(list.presets[i].name, trimmed)) {
            return "another preset of this game has this name";
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- editing

std::optional<size_t> AddPreset(preset_list_t &list, const std::string &game,
                                const std::string &name) {
    if (PresetNameProblem(list, game, name) != nullptr) {
        return std::nullopt;
    }
    preset_t preset;
    preset.name = TrimmedPresetName(name);
    preset.game = game;
    list.presets.push_back(std::move(preset));
    // The new preset goes to the end, so the indexes a caller already holds stay right.
    return list.presets.size() - 1;
}

bool RenamePreset(preset_list_t &list, size_t index, const std::string &name) {
    // The index is tested first, because the second condition already reads the preset at it.
    if (index >= list.presets.size() ||
        PresetNameProblem(list, list.presets[index].game, name, index) != nullptr) {
        return false;
    }
    list.presets[index].name = TrimmedPresetName(name);
    return true;
}

std::optional<size_t> DuplicatePreset(preset_list_t &list, size_t index) {
    if (index >= list.presets.size()) {
        return std::nullopt;
    }
    preset_t copy = list.presets[index];
    // At most one preset of a game carries this mark, and the original keeps it.
    copy.last_launched = false;
    // Tries " (copy)", then " (copy 2)" and so on until the name is free. The original's name is
    // cut to fit: of 40 characters the first suffix takes 7 and leaves 33, the second takes 9 and
    // leaves 31.
    for (int n = 1;; ++n) {
        const std::string suffix = n == 1 ? " (copy)" : " (copy " + std::to_string(n) + ")";
        copy.name =
            CutName(list.presets[index].name, kMaxPresetNameLength - suffix.size()) + suffix;
        if (PresetNameProblem(list, copy.game, copy.name) == nullptr) {
            break;
        }
    }
    // The copy goes right behind its original, which moves each later preset up by one index.
    list.presets.insert(list.presets.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                        std::move(copy));
    return index + 1;
}

void DeletePreset(preset_list_t &list, size_t index) {
    // An index past the end does nothing. After a deletion the presets behind it are one index
    // lower.
    if (index < list.presets.size()) {
        list.presets.erase(list.presets.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void MarkPresetLaunched(preset_list_t &list, size_t index) {
    if (index >= list.presets.size()) {
        return;
    }
    // Only presets of the same game lose the mark; each game remembers its own. The loop clears
    // the chosen preset as well, so its mark is set afterwards.
    for (preset_t &preset : list.presets) {
        if (preset.game == list.presets[index].game) {
            preset.last_launched = false;
        }
    }
    list.presets[index].last_launched = true;
}

const char *PresetFileProblem(const preset_t &preset, const std::string &path) {
    if (!PLAT_IsAbsolutePath(path)) {
        return "not a full path (one from the top folder is needed)";
    }
    if (HasControlCharacter(path)) {
        return "the path holds a control character";
    }
    // The paths are compared as text, so two spellings of one file count as two. A file that is
    // switched off still counts as listed.
    const bool listed = std::any_of(preset.files.begin(), preset.files.end(),
                                    [&path](const preset_file_t &f) { return f.path == path; });
    return listed ? "already in the list" : nullptr;
}

size_t AddPresetFiles(preset_t &preset, const std::vector<std::string> &paths, size_t at) {
    // A position past the end means at the end.
    at = std::min(at, preset.files.size());
    size_t added = 0;
    for (const std::string &path : paths) {
        // Checked against the list as it grows, so a path given twice in one call is added once.
        // Refused paths are skipped silently; the count returned shows how many went in.
        if (PresetFileProblem(preset, path) != nullptr) {
            continue;
        }
        preset_file_t file;
        file.path = path;
        file.kind = PresetFileKindOf(path);
        // Adding `added` keeps the given order: c and d put at 1 into a, b give a, c, d, b.
        // Inserting at `at` each time would turn them round.
        preset.files.insert(preset.files.begin() + static_cast<std::ptrdiff_t>(at + added),
                            std::move(file));
        ++added;
    }
    return added;
}

size_t MovePresetFile(preset_t &preset, size_t index, int delta) {
    if (index >= preset.files.size()) {
        return index;
    }
    // At either end the file stays where it is and its own index is returned.
    if ((delta < 0 && index == 0) || (delta > 0 && index + 1 >= preset.files.size())) {
        return index;
    }
    // The size of delta does not count: -5 moves the file up one place, just as -1 does. The new
    // index is returned so that the caller can follow the file.
    const size_t to = delta < 0 ? index - 1 : index + 1;
    std::swap(preset.files[index], preset.files[to]);
    return to;
}

// ---------------------------------------------------------------- launching

std::optional<std::string> FindPresetIwad(const std::string &iwad) {
    // An absolute path is taken as written or not at all; no other folder is searched for its file
    // name.
    if (PLAT_IsAbsolutePath(iwad)) {
        if (M_PathExists(iwad.c_str())) {
            return iwad;
        }
        return std::nullopt;
    }
    // A bare name is tried as it stands before the IWAD folders, so a file found that way wins
    // over one of the same name in them.
    if (std::optional<std::string> here = M_FindFileAnyCase(iwad.c_str())) {
        return here;
    }
    return FindInIwadDirs(iwad.c_str());
}

std::vector<std::string> PresetMissingFiles(const preset_t &preset,
                                            const preset_iwad_lookup_t &find_iwad,
                                            const preset_file_exists_t &exists) {
    std::vector<std::string> missing;
    // A preset without an IWAD has nothing to miss here, and files that are switched off are
    // passed over below, as PresetLaunchLines does not hand them to the game.
    if (!preset.iwad.empty() && !find_iwad(preset.iwad)) {
        missing.push_back(preset.iwad);
    }
    for (const preset_file_t &file : preset.files) {
        if (file.enabled && !exists(file.path)) {
            missing.push_back(file.path);
        }
    }
    return missing;
}

std::vector<launch_line_t> PresetLaunchLines(const preset_t &preset) {
    std::vector<launch_line_t> lines;
    const auto add = [&lines](std::string text) {
        lines.push_back(FixedLaunchLine(std::move(text)));
    };
    if (!preset.iwad.empty()) {
        // The vector ends with this block, so the pointer to it may be used only during the call.
        // When ResponseFileArgument has no form for the path, the quoted path still makes a line,
        // which keeps the IWAD from dropping out unnoticed.
        const std::vector<std::string> arguments = {"-iwad", preset.iwad};
        lines.push_back(UserLaunchLine(
            "-iwad " + ResponseFileArgument(preset.iwad).value_or(QuotedPath(preset.iwad)),
            &arguments, "The IWAD", preset.iwad, "Choose another IWAD for the preset."));
    }
    // WADs go first and patches second, wherever they stand in the preset: a.wad, p.deh, b.wad
    // become -merge with a.wad and b.wad, then -deh with p.deh. Within one kind the preset's order
    // is kept.
    for (const preset_file_kind_t kind : {PRESET_FILE_WAD, PRESET_FILE_DEH}) {
        bool first = true;
        for (const preset_file_t &file : preset.files) {
            if (!file.enabled || file.kind != kind) {
                continue;
            }
            // The option is written once, ahead of the first file that is enabled, so a kind with
            // no such file leaves no option without arguments.
            if (first) {
                add(kind == PRESET_FILE_WAD ? "-merge" : "-deh");
                first = false;
            }
            // Quoted whatever it holds, as the WADs of the network games are.
            const std::vector<std::string> arguments = {file.path};
            lines.push_back(UserLaunchLine(QuotedPath(file.path), &arguments,
                                           kind == PRESET_FILE_WAD ? "The file" : "The patch",
                                           file.path, "Rename it, or take it out of the preset."));
        }
    }
    if (preset.skill != 0) {
        add("-skill " + std::to_string(preset.skill));
    }
    if (preset.warp_map != 0) {
        // Episode 2 and map 5 give "-warp 2 5"; episode 0 gives "-warp 5".
        add("-warp " +
            (preset.warp_episode != 0 ? std::to_string(preset.warp_episode) + " " : std::string()) +
            std::to_string(preset.warp_map));
    }
    if (preset.no_monsters) {
        add("-nomonsters");
    }
    if (preset.fast) {
        add("-fast");
    }
    if (preset.respawn) {
        add("-respawn");
    }
    // Copied into a string because Trim gives only a view. Parameters of nothing but blanks add no
    // line.
    const std::string parameters(Trim(preset.parameters));
    if (!parameters.empty()) {
        // As typed, like the network games' extra parameters: any text the
        // game's reader takes will do.
        lines.push_back(UserLaunchLine(parameters, nullptr, "The extra parameters", parameters,
                                       "Mend them in the preset's parameters."));
    }
    return lines;
}
