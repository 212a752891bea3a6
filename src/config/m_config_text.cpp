// The text of the configuration files: entries read from it, values taken
// from text and formatted back.
#include "config/m_config_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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
// How much more of a file that grew while it was read is asked for at once.
constexpr size_t kReadStepBytes = 64 * 1024;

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
    size_t i = 0;
    // Names and the blanks that pad them to the value's column are most of
    // a file: they are passed eight bytes at a time, up to the first byte
    // that may end them; from there byte by byte.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ULL;
        const bool blanks = &set == &kSpaceInLine;
        if (blanks || &set == &kNotSpace) {
            while (i + 8 <= n) {
                uint64_t word;
                std::memcpy(&word, p + i, 8);
                // Blanks: the bytes that are not one. Names: the bytes below
                // 33 (only those can be white space); the lowest is exact.
                const uint64_t stops =
                    blanks ? word ^ (kOnes * ' ') : (word - kOnes * 33) & ~word & (kOnes * 0x80);
                if (stops != 0) {
                    i += static_cast<size_t>(std::countr_zero(stops)) / 8;
                    break;
                }
                i += 8;
            }
        }
    }
    const bool *member = set.data();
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
void CutToCharacterBoundary(std::string_view &value) {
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
        value = value.substr(0, start - 1);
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
void TrimValue(std::string_view &value, bool cut) {
    while (!value.empty() && IsTrimmed(static_cast<unsigned char>(value.back()))) {
        value.remove_suffix(1);
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    } else if (cut && !value.empty() && value.front() == '"') {
        value.remove_prefix(1);
    }
}

// The bytes of a file's text, taken in runs.
class byte_reader_t {
  public:
    explicit byte_reader_t(std::string_view text) : pos_(text.data()), end_(pos_ + text.size()) {}

    // The next byte, not taken; EOF at the end.
    int Peek() const { return pos_ < end_ ? static_cast<unsigned char>(*pos_) : EOF; }

    // Takes bytes while they belong to `keep` and returns them.
    std::string_view Take(const byte_set_t &keep) {
        const char *start = pos_;
        pos_ += SpanOfBytes(pos_, static_cast<size_t>(end_ - pos_), keep);
        if (&keep == &kSpace) {
            // Only white space spans lines, so only it is counted.
            line_ += static_cast<size_t>(std::count(start, pos_, '\n'));
        }
        return std::string_view(start, static_cast<size_t>(pos_ - start));
    }
    // The line, counted from 1, that the next byte is on.
    size_t Line() const { return line_; }

  private:
    const char *pos_;
    const char *end_;
    size_t line_ = 1;
};

// Reads name/value entries: white space, a name, white space within the
// line, then the value to the end of the line; a name without a value is
// skipped. Over-long names and values are cut at the reader's
// limits and the rest of their line is dropped, so the next line is still read.
void ParseEntries(config_collection_t &collection, std::string_view text, const std::string &path) {
    byte_reader_t reader(text);
    config_name_finder_t finder(collection);
    // The value as the setters take it: the reader's limit and a zero byte.
    char value_text[kMaxValueLength + 2];
    bool first = true;
    for (;;) {
        reader.Take(kSpace);
        if (reader.Peek() == EOF) {
            break;
        }
        const value_source_t source{path.c_str(), reader.Line()};
        std::string_view name = reader.Take(kNotSpace).substr(0, kMaxNameLength);
        // Editors on Windows may start the file with a UTF-8 byte-order mark.
        if (first && name.substr(0, std::strlen(kUtf8ByteOrderMark)) == kUtf8ByteOrderMark) {
            name.remove_prefix(std::strlen(kUtf8ByteOrderMark));
        }
        first = false;
        reader.Take(kSpaceInLine);
        // A name alone on its line (a hand edit) has no value; taking the
        // next line as one would lose the setting written there.
        int c = reader.Peek();
        if (c == '\n' || c == EOF) {
            continue;
        }
        const std::string_view line_rest = reader.Take(kNotLineEnd);
        // One byte beyond the limit is kept, as it may be the carriage
        // return of a CRLF line end, which does not count against it, or the
        // closing quote of a value that fills the limit.
        std::string_view value = line_rest.substr(0, kMaxValueLength + 1);
        size_t length = line_rest.size();
        if (line_rest.back() == '\r') {
            --length;
        }
        c = reader.Peek();
        // A quoted value of the limit's length: only its closing quote is
        // beyond the limit, so nothing of the text is lost (a value that
        // ends in a blank is written so, as the blank needs its quotes).
        const bool quoted_at_limit =
            length == kMaxValueLength + 1 && value.front() == '"' && value[kMaxValueLength] == '"';
        bool cut = length > kMaxValueLength && !quoted_at_limit;
        value = value.substr(0, std::min(length, kMaxValueLength + (quoted_at_limit ? 1 : 0)));
        if (cut) {
            CutToCharacterBoundary(value);
        }
        // A zero byte ends a name, as it always has for these files.
        name = name.substr(0, name.find('\0'));

        config_variable_t *variable = finder.Find(name);
        if (variable == nullptr || !variable->bound) {
            continue;
        }
        if (value.find('\0') != std::string_view::npos) {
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
        value.copy(value_text, value.size());
        value_text[value.size()] = '\0';
        SetVariable(*variable, value_text, source);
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
                         const std::string &path, long long size_hint) {
    // The file is read whole, in one read when its size is known: a file
    // that grew since is read on in larger steps, up to the limit.
    std::unique_ptr<char[]> text;
    size_t size = 0;
    size_t room = 0;
    size_t step = size_hint >= 0 ? static_cast<size_t>(size_hint) + 1 : kReadStepBytes;
    while (size < limit) {
        const size_t want = std::min(step, limit - size);
        if (size + want > room) {
            // Not zeroed first: the read fills what is used.
            auto larger = std::make_unique_for_overwrite<char[]>(size + want);
            if (size > 0) {
                std::memcpy(larger.get(), text.get(), size);
            }
            text = std::move(larger);
            room = size + want;
        }
        const size_t got = std::fread(text.get() + size, 1, want, file);
        size += got;
        if (got < want) {
            break; // the end, or an error: what was read is read
        }
        step = std::max(step, kReadStepBytes);
    }
    ParseEntries(collection, std::string_view(text.get(), size), path);
    return size == limit;
}

void M_ParseConfigText(config_collection_t &collection, std::string_view text,
                       const std::string &name) {
    ParseEntries(collection, text, name);
}
