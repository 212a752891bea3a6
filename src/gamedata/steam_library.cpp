// A reader for the key/value text Steam keeps its library list in:
//   "libraryfolders" { "0" { "path" "/home/u/.local/share/Steam" ... } }
#include "gamedata/steam_library.h"

#include <cctype>
#include <optional>

#include "base/m_misc.h"

namespace {

// Cuts the text into words and braces one token at a time, pairs the words up as keys and values,
// and collects the values of one key. The reader works on a view and a position that only moves
// forward, so the caller's text must stay alive while it is read. Nesting depth is not tracked, so
// a matching pair counts in whichever block it stands.
enum token_kind_t { TOKEN_TEXT, TOKEN_OPEN, TOKEN_CLOSE, TOKEN_END };

struct token_t {
    token_kind_t kind;
    std::string text;
};

class vdf_reader_t {
  public:
    explicit vdf_reader_t(std::string_view text) : text_(text) {}

    // The next token; TOKEN_END at the end or at a fault (an unterminated text).
    token_t Next() {
        SkipSpaceAndComments();
        if (pos_ >= text_.size()) {
            return {TOKEN_END, {}};
        }
        char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            return {TOKEN_OPEN, {}};
        }
        if (c == '}') {
            ++pos_;
            return {TOKEN_CLOSE, {}};
        }
        if (c == '"') {
            return ReadQuoted();
        }
        return ReadBare();
    }

  private:
    void SkipSpaceAndComments() {
        while (pos_ < text_.size()) {
            // Bytes above 127 may be negative as plain char, and std::isspace is undefined for
            // those.
            unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (std::isspace(c)) {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') {
                    ++pos_;
                }
            } else {
                break;
            }
        }
    }

    // Expects pos_ on the opening quote. If the closing one is missing, the partial text is
    // dropped and the input counts as ended.
    token_t ReadQuoted() {
        std::string out;
        ++pos_;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') {
                return {TOKEN_TEXT, std::move(out)};
            }
            // An escaped pair gives one character, so D:\\Games in the file is read as D:\Games.
            if (c == '\\' && pos_ < text_.size()) {
                char e = text_[pos_++];
                switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                default: // \\ and \" stand for themselves
                    out += e;
                    break;
                }
                continue;
            }
            out += c;
        }
        return {TOKEN_END, {}};
    }

    // Next() calls this only on a byte that is no space, brace or quote, so at least one byte is
    // consumed and the caller's loop advances.
    token_t ReadBare() {
        size_t start = pos_;
        while (pos_ < text_.size()) {
            unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (std::isspace(c) || c == '{' || c == '}' || c == '"') {
                break;
            }
            ++pos_;
        }
        return {TOKEN_TEXT, std::string(text_.substr(start, pos_ - start))};
    }

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

std::vector<std::string> ParseSteamLibraryPaths(std::string_view text) {
    std::vector<std::string> paths;
    vdf_reader_t reader(text);
    // Inside every block, texts alternate between keys and their values; a
    // block in place of a value is a nested section.
    std::optional<std::string> key;
    for (;;) {
        token_t token = reader.Next();
        switch (token.kind) {
        case TOKEN_END:
            return paths;
        case TOKEN_OPEN:
        case TOKEN_CLOSE:
            // A brace breaks the pairing: in "0" { "path" "/x" } the key "0" is dropped here, so
            // "path" becomes a key and not the value of "0".
            key.reset();
            break;
        case TOKEN_TEXT:
            if (!key) {
                key = std::move(token.text);
            } else {
                if (M_StringCaseEqual(*key, "path") && !token.text.empty()) {
                    paths.push_back(std::move(token.text));
                }
                // Cleared after every value, matching or not, so the next text is taken as a key.
                key.reset();
            }
            break;
        }
    }
}
