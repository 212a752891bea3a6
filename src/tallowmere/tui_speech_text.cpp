// Words from text alone: clean lines, sentences, key hints and marks.
#include "tallowmere/tui_speech_text.h"

#include <vector>

// A blank is only noted when met and written when the next other character comes, so leading and
// trailing blanks never reach the result. " a \n b " becomes "a b"; text of blanks alone becomes
// empty, which callers test for.
std::string TUI_CleanText(const std::string &text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) {
            out.push_back(' ');
        }
        blank = false;
        out.push_back(c);
    }
    return out;
}

namespace {

struct tui_mark_word_t {
    char mark;
    const char *word;
};

// Letters, digits and the blank have no entry, so TUI_SpokenMark hands them back unchanged. Each
// mark is one char, matched by a plain walk through the table.
constexpr tui_mark_word_t kMarkWords[] = {
    {',', "comma"},        {'.', "period"},        {'/', "slash"},       {'\\', "backslash"},
    {';', "semicolon"},    {':', "colon"},         {'\'', "apostrophe"}, {'"', "quote"},
    {'[', "left bracket"}, {']', "right bracket"}, {'(', "left paren"},  {')', "right paren"},
    {'{', "left brace"},   {'}', "right brace"},   {'<', "less than"},   {'>', "greater than"},
    {'-', "minus"},        {'+', "plus"},          {'=', "equals"},      {'*', "star"},
    {'`', "grave"},        {'~', "tilde"},         {'!', "exclamation"}, {'?', "question mark"},
    {'@', "at"},           {'#', "number sign"},   {'$', "dollar"},      {'%', "percent"},
    {'^', "caret"},        {'&', "ampersand"},     {'_', "underscore"},  {'|', "bar"},
};

// A key of a hint as it is said: "ENTER" is "Enter", "ESC" "Escape", "F2"
// stays.
std::string TUI_HintKey(const std::string &key) {
    if (key == "ESC") {
        return "Escape";
    }
    // Only keys of three or more capitals are recased: "ENTER" becomes "Enter", while "UP" is too
    // short and "F12" holds digits, so both stay as they are.
    bool letters = key.size() > 2;
    for (char c : key) {
        letters = letters && c >= 'A' && c <= 'Z';
    }
    if (!letters) {
        return key;
    }
    std::string out = key.substr(0, 1);
    for (size_t i = 1; i < key.size(); ++i) {
        out.push_back(static_cast<char>(key[i] - 'A' + 'a'));
    }
    return out;
}

// "KEY=Word" in a hint line, as the screen writes its key hints.
bool TUI_IsHintToken(const std::string &token, std::string *key, std::string *word) {
    size_t equals = token.find('=');
    if (equals == 0 || equals == std::string::npos || equals + 1 >= token.size()) {
        return false;
    }
    for (size_t i = 0; i < equals; ++i) {
        char c = token[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    *key = TUI_HintKey(token.substr(0, equals));
    *word = token.substr(equals + 1);
    if (word->front() >= 'A' && word->front() <= 'Z') {
        word->front() = static_cast<char>(word->front() - 'A' + 'a');
    }
    return true;
}

} // namespace

// Empty text counts as ended, so nothing is put before a first sentence. A colon counts too, which
// lets a label lead straight into what follows it.
bool TUI_EndsSentence(const std::string &text) {
    if (text.empty()) {
        return true;
    }
    char last = text.back();
    return last == '.' || last == '?' || last == '!' || last == ':';
}

// An empty sentence leaves the utterance untouched, so callers can pass on whatever they found
// without testing it. "Sound" then "Volume" gives "Sound. Volume"; "Sound:" then "Volume" gives
// "Sound: Volume", with no second mark.
void TUI_AppendSentence(std::string &utterance, const std::string &sentence) {
    if (sentence.empty()) {
        return;
    }
    if (!utterance.empty()) {
        utterance += TUI_EndsSentence(utterance) ? " " : ". ";
    }
    utterance += sentence;
}

std::string TUI_HintWords(const std::string &text) {
    std::vector<std::string> tokens;
    size_t start = 0;
    // Splitting at every single blank makes empty tokens out of runs of blanks; the second pass
    // below drops them.
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        tokens.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    std::string key;
    std::string word;
    // A first pass only asks whether the line holds any hint. Without one the text goes back
    // exactly as it came, so an ordinary sentence that starts with "Click" is not lost.
    bool hints = false;
    for (const std::string &token : tokens) {
        hints = hints || TUI_IsHintToken(token, &key, &word);
    }
    if (!hints) {
        return text;
    }
    std::vector<std::string> sentences;
    std::string plain;
    // Closes the run of plain words gathered so far. A run that begins with "Click " is dropped
    // whole, up to the next key hint, the next "Click" or the end of the line, so "F2=Favourite
    // Click a heading" leaves "F2, favourite.".
    auto end_plain = [&] {
        if (!plain.empty() && plain.rfind("Click ", 0) != 0) {
            sentences.push_back(plain);
        }
        plain.clear();
    };
    for (const std::string &token : tokens) {
        if (TUI_IsHintToken(token, &key, &word)) {
            end_plain();
            sentences.push_back(key + ", " + word);
        } else if (!token.empty()) {
            if (token == "Click") {
                end_plain(); // a hint of its own, for the mouse
            }
            plain += plain.empty() ? token : " " + token;
        }
    }
    end_plain();
    std::string out;
    for (const std::string &sentence : sentences) {
        out += out.empty() ? sentence : ". " + sentence;
    }
    // The closing period makes TUI_AppendSentence join whatever follows with a blank alone.
    return out.empty() ? out : out + ".";
}

std::string TUI_SpokenMark(const std::string &text) {
    // Longer text, even two marks in a row, is never looked up.
    if (text.size() == 1) {
        for (const tui_mark_word_t &entry : kMarkWords) {
            if (entry.mark == text[0]) {
                return entry.word;
            }
        }
    }
    return text;
}

std::string TUI_ValueChange(const std::string &before, const std::string &after, bool typed_into) {
    std::string part;
    // Only boxes typed into are echoed by difference; for any other control the new value is said
    // whole, and may be empty.
    if (!typed_into) {
        return TUI_CleanText(after);
    }
    if (after.empty()) {
        // The last character erased is said, then that the box is empty; a
        // number's edit starts afresh: not its old digits.
        return before.size() == 1 ? TUI_SpokenMark(before) + ", blank" : "blank";
    }
    // Grown at the end: "ab" to "abc" says "c", and "ab" to "ab," says "comma". Shrunk at the end
    // is told the same way: "12" to "1" says "2". A change in the middle, or an equal value, fits
    // neither test and is said whole.
    if (after.size() > before.size() && after.compare(0, before.size(), before) == 0) {
        part = after.substr(before.size());
    } else if (before.size() > after.size() && before.compare(0, after.size(), after) == 0) {
        part = before.substr(after.size());
    } else {
        std::string cleaned = TUI_CleanText(after);
        return cleaned.empty() ? "blank" : cleaned;
    }
    std::string cleaned = TUI_CleanText(part);
    // The difference is not empty here, so if cleaning leaves nothing it was made of blanks and is
    // said as "space".
    return cleaned.empty() ? "space" : TUI_SpokenMark(cleaned);
}
