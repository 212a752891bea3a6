// The text of the configuration files: entries read from it, values taken
// from text and formatted back.
#include "config/m_config_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/platform_paths.h"

namespace {

// The reader's limits: a name of at most 79 bytes, a value of at most 99.
constexpr size_t kMaxNameLength = 79;
constexpr size_t kMaxValueLength = 99;
// Every value starts in this column (counted from 1).
constexpr size_t kValueColumn = 31;
constexpr int kShiftKey = 182;
constexpr int kShiftScanCode = 54;

// Sets of bytes as tables, as the loader tests every byte of a file against
// them.
using byte_set_t = std::array<bool, 256>;

constexpr byte_set_t ByteSet(bool (*member)(unsigned char)) {
    byte_set_t set{};
    for (int c = 0; c < 256; ++c) {
        set[static_cast<size_t>(c)] = member(static_cast<unsigned char>(c));
    }
    return set;
}

constexpr bool IsSpaceByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr byte_set_t kSpace = ByteSet(IsSpaceByte);
constexpr byte_set_t kNotSpace = ByteSet([](unsigned char c) { return !IsSpaceByte(c); });
constexpr byte_set_t kSpaceInLine =
    ByteSet([](unsigned char c) { return c != '\n' && IsSpaceByte(c); });
constexpr byte_set_t kNotLineEnd = ByteSet([](unsigned char c) { return c != '\n'; });

bool IsSpace(int c) {
    return c >= 0 && c < 256 && kSpace[static_cast<unsigned char>(c)];
}

// How many bytes from `p` on belong to the set, of at most `n`. Kept apart
// (and out of the fuzzers' coverage) since its compares run for every byte of
// a file and say nothing about the format.
[[gnu::noinline]] size_t SpanOfBytes(const char *p, size_t n, const byte_set_t &set) {
    if (&set == &kNotLineEnd) {
        const void *end = std::memchr(p, '\n', n);
        return end == nullptr ? n : static_cast<size_t>(static_cast<const char *>(end) - p);
    }
    const bool *member = set.data();
    size_t i = 0;
    while (i < n && member[static_cast<unsigned char>(p[i])]) {
        ++i;
    }
    return i;
}

// What trimming takes from the end of a value: white space and control
// characters. Bytes from 128 up are parts of UTF-8 characters and stay.
bool IsTrimmed(unsigned char c) {
    return c <= 32 || c == 127;
}

// A value cut at the reader's limit in the middle of a UTF-8 character
// loses the whole character, not only its first bytes.
void CutToCharacterBoundary(std::string &value) {
    size_t start = value.size();
    // A character has at most three continuation bytes.
    while (start > 0 && value.size() - start < 4 &&
           (static_cast<unsigned char>(value[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0) {
        return;
    }
    const unsigned char lead = static_cast<unsigned char>(value[start - 1]);
    const size_t length = (lead & 0xE0) == 0xC0   ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 1;
    if (length > 1 && value.size() - (start - 1) < length) {
        value.resize(start - 1);
    }
}

constexpr const char *kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Why a text gave no integer.
enum integer_fault_t {
    INTEGER_OK,
    INTEGER_NONE,         // no number at all
    INTEGER_OUT_OF_RANGE, // beyond a 32-bit int
};

// An integer after the rules of "%i" (or "%x" after a leading "0x"); no value
// when the text holds no number or one beyond a 32-bit int (`fault` says
// which). Hexadecimal values up to 0xffffffff wrap to a 32-bit int, so that
// what "0x%x" wrote reads back.
std::optional<int> ParseInteger(const char *text, integer_fault_t *fault = nullptr) {
    integer_fault_t ignored;
    fault = fault != nullptr ? fault : &ignored;
    *fault = INTEGER_OK;
    // Most values are short plain decimals: read those directly. Nine digits
    // cannot overflow; a leading zero (octal), a sign, white space or any
    // other byte takes the general path below.
    if (text[0] >= '1' && text[0] <= '9') {
        int value = text[0] - '0';
        const char *p = text + 1;
        while (p < text + 9 && *p >= '0' && *p <= '9') {
            value = value * 10 + (*p++ - '0');
        }
        if (*p == '\0') {
            return value;
        }
    } else if (text[0] == '0' && text[1] == '\0') {
        return 0;
    }
    const char *start = text;
    int base = 0;
    if (std::strncmp(text, "0x", 2) == 0) {
        start = text + 2;
        base = 16;
    }
    char *end = nullptr;
    errno = 0;
    long long value = std::strtoll(start, &end, base);
    if (end == start) {
        *fault = INTEGER_NONE;
        return std::nullopt;
    }
    bool hex = base == 16;
    if (!hex) {
        const char *p = start;
        while (IsSpace(static_cast<unsigned char>(*p))) {
            ++p;
        }
        if (*p == '+' || *p == '-') {
            ++p;
        }
        hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && IsHexDigit(p[2]);
    }
    if (hex && errno != ERANGE && value > INT_MAX && value <= static_cast<long long>(UINT32_MAX)) {
        return static_cast<int>(static_cast<uint32_t>(value));
    }
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        // Clamping would save a number nobody wrote: the setting stays.
        *fault = INTEGER_OUT_OF_RANGE;
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// A number as the C library's strtod reads it in the "C" locale, whatever
// the program's locale: leading white space, a sign, decimal digits with a
// point and an exponent, or "0x" and hexadecimal digits with a "p" exponent;
// reading stops at the first byte that does not belong. A comma stands for
// the point in a text that has none, as files written where the comma is
// the decimal separator hold. No value for text that holds no number, or a
// number that is not finite as a float.
std::optional<float> ParseFloat(const char *text) {
    while (IsSpace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    std::string copy(text);
    if (copy.find('.') == std::string::npos) {
        if (size_t comma = copy.find(','); comma != std::string::npos) {
            copy[comma] = '.';
        }
    }
    const char *first = copy.data();
    const char *last = first + copy.size();
    bool negative = false;
    if (first < last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // from_chars takes no sign and no "0x"; the rest is strtod's grammar.
    std::chars_format format = std::chars_format::general;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
        (IsHexDigit(first[2]) || (first[2] == '.' && last - first > 3 && IsHexDigit(first[3])))) {
        format = std::chars_format::hex;
        first += 2;
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(first, last, value, format);
    // A second sign is no number for strtod; from_chars would take it.
    if (ptr == first || *first == '-') {
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
        // Too small to tell from 0 (strtod gives 0 or the nearest tiny
        // value), or too large: strtod's infinity, which is no setting.
        const std::string_view number(first, static_cast<size_t>(ptr - first));
        const size_t exponent =
            number.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
        const size_t integral_end = number.find_first_not_of('0');
        const bool tiny =
            exponent != std::string_view::npos
                ? number.substr(exponent + 1, 1) == "-"
                : integral_end == std::string_view::npos || number[integral_end] == '.';
        if (!tiny) {
            return std::nullopt;
        }
        value = 0.0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) {
        return std::nullopt;
    }
    return static_cast<float>(negative ? -value : value);
}

// Control bytes from a file are not sent to a terminal as they are.
std::string ShownValue(const char *text) {
    std::string shown(text);
    for (char &byte : shown) {
        if (IsTrimmed(static_cast<unsigned char>(byte)) && byte != ' ') {
            byte = '?';
        }
    }
    return shown;
}

// "M_LoadConfig: line 3 of /x/default.cfg: " or "M_SetVariableFromText: ".
std::string WarningPrefix(const value_source_t &source) {
    if (source.file == nullptr) {
        return "M_SetVariableFromText: ";
    }
    return "M_LoadConfig: line " + std::to_string(source.line) + " of " + source.file + ": ";
}

void WarnValueKept(const value_source_t &source, const config_variable_t &variable,
                   const char *text, const char *why, const std::string &kept) {
    std::fprintf(stderr, "%sthe value \"%s\" of %s %s; %s keeps its value %s\n",
                 WarningPrefix(source).c_str(), ShownValue(text).c_str(), variable.name, why,
                 variable.name, kept.c_str());
}

// Sets the variable from a text; a number that cannot be read leaves the
// value as it was, with a warning.
void SetVariable(config_variable_t &variable, const char *text, const value_source_t &source = {}) {
    switch (variable.type) {
    case DEFAULT_STRING:
        *static_cast<config_string_t *>(variable.location) = std::string(text);
        break;
    case DEFAULT_INT:
    case DEFAULT_INT_HEX:
    case DEFAULT_KEY: {
        int &stored = *static_cast<int *>(variable.location);
        integer_fault_t fault;
        const std::optional<int> value = ParseInteger(text, &fault);
        if (!value) {
            // A key keeps its key code, which is what the program holds.
            WarnValueKept(source, variable, text,
                          fault == INTEGER_OUT_OF_RANGE ? "is out of range" : "is not a number",
                          std::to_string(stored));
        } else if (variable.type == DEFAULT_KEY) {
            int key = (*value >= 0 && *value < 128) ? scan_to_key[*value] : 0;
            variable.untranslated = *value;
            variable.translated = key;
            stored = key;
        } else {
            stored = *value;
        }
        break;
    }
    case DEFAULT_FLOAT: {
        float &stored = *static_cast<float *>(variable.location);
        if (auto value = ParseFloat(text)) {
            stored = *value;
        } else {
            char kept[64];
            std::snprintf(kept, sizeof(kept), "%f", static_cast<double>(stored));
            WarnValueKept(source, variable, text, "is not a finite number", kept);
        }
        break;
    }
    }
}

// Scan code to write for a key variable holding key code `key`.
int ScanCodeFor(const config_variable_t &variable, int key) {
    if (key == kShiftKey) {
        return kShiftScanCode;
    }
    // An unchanged key keeps the file's own scan code, even one without a key code.
    if (variable.untranslated != 0 && key == variable.translated) {
        return variable.untranslated;
    }
    for (int i = 0; i < 128; ++i) {
        if (scan_to_key[i] == key) {
            return i;
        }
    }
    return key;
}

// `cut`: the line was longer than the reader's limit, so a quoted value lost
// its closing quote; the opening one is then dropped too rather than becoming
// part of the text.
void TrimValue(std::string &value, bool cut) {
    while (!value.empty() && IsTrimmed(static_cast<unsigned char>(value.back()))) {
        value.pop_back();
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    } else if (cut && !value.empty() && value.front() == '"') {
        value.erase(0, 1);
    }
}

// The bytes of a file through a buffer of its own, taken in runs (getc
// takes the stream's lock, and push_back grows the text, for every byte),
// and no more than `limit` of them: the file may grow while it is read. Or
// the bytes of a text in memory, through the same code.
class byte_reader_t {
  public:
    byte_reader_t(FILE *file, size_t limit) : file_(file), left_(limit), data_(storage_) {}
    explicit byte_reader_t(std::string_view text)
        : left_(0), data_(text.data()), len_(text.size()), end_(true) {}

    // The next byte, not taken; EOF at the end.
    int Peek() { return Fill() ? static_cast<unsigned char>(data_[pos_]) : EOF; }

    // Takes bytes while they belong to `keep`, appending them to `out` (when
    // given) until it holds `limit` bytes. Returns how many were taken; Last()
    // is then the last of them.
    size_t Take(const byte_set_t &keep, std::string *out = nullptr, size_t limit = 0) {
        size_t taken = 0;
        while (Fill()) {
            const size_t n = SpanOfBytes(data_ + pos_, len_ - pos_, keep);
            const size_t end = pos_ + n;
            if (out != nullptr && out->size() < limit) {
                out->append(data_ + pos_, std::min(n, limit - out->size()));
            }
            if (n > 0) {
                last_ = static_cast<unsigned char>(data_[end - 1]);
            }
            if (&keep == &kSpace) {
                // Only white space spans lines, so only it is counted.
                line_ += static_cast<size_t>(std::count(data_ + pos_, data_ + end, '\n'));
            }
            taken += n;
            pos_ = end;
            if (end < len_) {
                break;
            }
        }
        return taken;
    }
    int Last() const { return last_; }
    // The line, counted from 1, that the next byte is on.
    size_t Line() const { return line_; }
    // Whether a file gave `limit` bytes.
    bool AtLimit() const { return file_ != nullptr && left_ == 0; }

  private:
    bool Fill() {
        if (pos_ == len_ && !end_) {
            const size_t want = std::min(sizeof(storage_), left_);
            len_ = want > 0 ? std::fread(storage_, 1, want, file_) : 0;
            pos_ = 0;
            left_ -= len_;
            end_ = len_ < want || left_ == 0; // the end, an error or the limit: no more reads
        }
        return pos_ < len_;
    }

    FILE *file_ = nullptr;
    size_t left_; // bytes the file may still give

    char storage_[4096];
    const char *data_;
    size_t pos_ = 0;
    size_t len_ = 0;
    bool end_ = false;
    int last_ = EOF;
    size_t line_ = 1;
};

// Reads name/value entries: white space, a name, white space within the
// line, then the value to the end of the line; a name without a value is
// skipped. Over-long names and values are cut at the reader's
// limits and the rest of their line is dropped, so the next line is still read.
void ParseEntries(config_collection_t &collection, byte_reader_t &reader, const std::string &path) {
    std::string name;
    std::string value;
    bool first = true;
    int c = EOF;
    for (;;) {
        reader.Take(kSpace);
        if (reader.Peek() == EOF) {
            break;
        }
        const value_source_t source{path.c_str(), reader.Line()};
        name.clear();
        reader.Take(kNotSpace, &name, kMaxNameLength);
        // Editors on Windows may start the file with a UTF-8 byte-order mark.
        if (first && name.rfind(kUtf8ByteOrderMark, 0) == 0) {
            name.erase(0, std::strlen(kUtf8ByteOrderMark));
        }
        first = false;
        reader.Take(kSpaceInLine);
        // A name alone on its line (a hand edit) has no value; taking the
        // next line as one would lose the setting written there.
        c = reader.Peek();
        if (c == '\n' || c == EOF) {
            continue;
        }
        value.clear();
        // One byte beyond the limit is kept, as it may be the carriage
        // return of a CRLF line end, which does not count against it, or the
        // closing quote of a value that fills the limit.
        size_t length = reader.Take(kNotLineEnd, &value, kMaxValueLength + 1);
        if (reader.Last() == '\r') {
            --length;
        }
        c = reader.Peek();
        // A quoted value of the limit's length: only its closing quote is
        // beyond the limit, so nothing of the text is lost (a value that
        // ends in a blank is written so, as the blank needs its quotes).
        const bool quoted_at_limit =
            length == kMaxValueLength + 1 && value.front() == '"' && value[kMaxValueLength] == '"';
        bool cut = length > kMaxValueLength && !quoted_at_limit;
        value.resize(std::min(length, kMaxValueLength + (quoted_at_limit ? 1 : 0)));
        if (cut) {
            CutToCharacterBoundary(value);
        }
        // A zero byte ends a name, as it always has for these files.
        name.resize(std::strlen(name.c_str()));

        config_variable_t *variable = M_FindInCollection(collection, name);
        if (variable == nullptr || !variable->bound) {
            continue;
        }
        if (value.find('\0') != std::string::npos) {
            // Cut at the zero byte the value would be some other text than
            // the one written; the setting stays as it was.
            std::fprintf(stderr, "%sthe value of %s holds a zero byte; %s keeps its value\n",
                         WarningPrefix(source).c_str(), variable->name, variable->name);
            continue;
        }
        if (cut) {
            // The engines read the same files with the same limit, so the
            // limit stays; but the user learns that the text changed.
            std::fprintf(stderr, "%sthe value of %s is longer than %zu characters and was cut\n",
                         WarningPrefix(source).c_str(), variable->name, kMaxValueLength);
            if (std::strcmp(variable->name, kMusicPackPathName) == 0) {
                // A cut folder path names a folder that does not exist; unset,
                // it is derived again from the per-user folder.
                SetVariable(*variable, "");
                continue;
            }
        }
        // A value cut by the end of the file lost its closing quote just
        // like an over-long one.
        TrimValue(value, cut || c == EOF);
        SetVariable(*variable, value.c_str(), source);
    }
}

// Whether the text, written without quotes, reads back as itself.
bool ReadsBackBare(const std::string &text) {
    if (text.empty() || text.size() > kMaxValueLength || IsSpace(text.front()) ||
        IsTrimmed(static_cast<unsigned char>(text.back())) ||
        text.find_first_of(std::string_view("\n\0", 2)) != std::string::npos) {
        return false;
    }
    return !(text.size() >= 2 && text.front() == '"' && text.back() == '"');
}

// As "%i" writes it, or "%x" with base 16: to_chars does the same without
// the C library's format parsing, for each of some 260 lines.
void AppendNumber(std::string &out, long long value, int base = 10) {
    char buffer[24];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, base);
    out.append(buffer, ec == std::errc() ? ptr : buffer);
}

void AppendValue(std::string &out, const config_variable_t &variable) {
    char buffer[64];
    switch (variable.type) {
    case DEFAULT_INT:
        AppendNumber(out, *static_cast<const int *>(variable.location));
        break;
    case DEFAULT_INT_HEX:
        out += "0x";
        AppendNumber(out, static_cast<unsigned>(*static_cast<const int *>(variable.location)), 16);
        break;
    case DEFAULT_KEY:
        AppendNumber(out, ScanCodeFor(variable, *static_cast<const int *>(variable.location)));
        break;
    case DEFAULT_STRING: {
        const auto &text = *static_cast<const config_string_t *>(variable.location);
        if (text && text->size() + 2 > kMaxValueLength && ReadsBackBare(*text)) {
            // Quotes would push it past the reader's limit and cut it.
            out += *text;
            break;
        }
        out += '"';
        if (text) {
            out += *text;
        }
        out += '"';
        break;
    }
    case DEFAULT_FLOAT: {
        // Always with a point: the file must not depend on the C locale.
        double value = *static_cast<const float *>(variable.location);
        auto [ptr, ec] =
            std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
        if (ec == std::errc()) {
            out.append(buffer, ptr);
        } else {
            out += "0.000000";
        }
        break;
    }
    }
}

} // namespace

std::string M_FormatCollection(const config_collection_t &collection) {
    // Room for every line at its usual length at once, rather than growing
    // the text a few times over.
    constexpr size_t kTypicalLineBytes = kValueColumn + 12;
    std::string text;
    text.reserve(static_cast<size_t>(collection.numvariables) * kTypicalLineBytes);
    for (int i = 0; i < collection.numvariables; ++i) {
        const config_variable_t &variable = collection.variables[i];
        if (!variable.bound) {
            continue;
        }
        size_t line_start = text.size();
        text += variable.name;
        text += ' ';
        const size_t written = text.size() - line_start;
        if (written < kValueColumn - 1) {
            text.append(kValueColumn - 1 - written, ' ');
        }
        AppendValue(text, variable);
        text += PLAT_LINE_END;
    }
    return text;
}

void M_SetVariableFromSource(config_variable_t &variable, const char *text,
                             const value_source_t &source) {
    SetVariable(variable, text, source);
}

bool M_ParseConfigStream(config_collection_t &collection, FILE *file, size_t limit,
                         const std::string &path) {
    byte_reader_t reader(file, limit);
    ParseEntries(collection, reader, path);
    return reader.AtLimit();
}

void M_ParseConfigText(config_collection_t &collection, std::string_view text,
                       const std::string &name) {
    byte_reader_t reader(text);
    ParseEntries(collection, reader, name);
}
