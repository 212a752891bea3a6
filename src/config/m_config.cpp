// The configuration store: the catalogue of both collections, binding,
// parsing values from text, and reading and writing the two files.
#include "config/m_config.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "base/i_system.h"
#include "base/m_argv.h"
#include "base/m_misc.h"
#include "platform/platform.h"
#include "platform/platform_paths.h"

// A wrong-type binding is a programming error; it must stop the program even
// in release builds, so this does not depend on NDEBUG.
#define M_CONFIG_ASSERT(condition)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "m_config: %s:%d: Assertion `%s' failed.\n", __FILE__, __LINE__,  \
                         #condition);                                                              \
            std::fflush(stderr);                                                                   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace {

#define CONFIG_VARIABLE(name, type)                                                                \
    { name, nullptr, type, 0, 0, 0 }

config_variable_t main_table[] = {
    CONFIG_VARIABLE("mouse_sensitivity", DEFAULT_INT),
    CONFIG_VARIABLE("sfx_volume", DEFAULT_INT),
    CONFIG_VARIABLE("music_volume", DEFAULT_INT),
    CONFIG_VARIABLE("show_talk", DEFAULT_INT),
    CONFIG_VARIABLE("voice_volume", DEFAULT_INT),
    CONFIG_VARIABLE("show_messages", DEFAULT_INT),
    CONFIG_VARIABLE("key_right", DEFAULT_KEY),
    CONFIG_VARIABLE("key_left", DEFAULT_KEY),
    CONFIG_VARIABLE("key_up", DEFAULT_KEY),
    CONFIG_VARIABLE("key_down", DEFAULT_KEY),
    CONFIG_VARIABLE("key_strafeleft", DEFAULT_KEY),
    CONFIG_VARIABLE("key_straferight", DEFAULT_KEY),
    CONFIG_VARIABLE("key_useHealth", DEFAULT_KEY),
    CONFIG_VARIABLE("key_jump", DEFAULT_KEY),
    CONFIG_VARIABLE("key_flyup", DEFAULT_KEY),
    CONFIG_VARIABLE("key_flydown", DEFAULT_KEY),
    CONFIG_VARIABLE("key_flycenter", DEFAULT_KEY),
    CONFIG_VARIABLE("key_lookup", DEFAULT_KEY),
    CONFIG_VARIABLE("key_lookdown", DEFAULT_KEY),
    CONFIG_VARIABLE("key_lookcenter", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invquery", DEFAULT_KEY),
    CONFIG_VARIABLE("key_mission", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invPop", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invKey", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invHome", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invEnd", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invleft", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invright", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invLeft", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invRight", DEFAULT_KEY),
    CONFIG_VARIABLE("key_useartifact", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invUse", DEFAULT_KEY),
    CONFIG_VARIABLE("key_invDrop", DEFAULT_KEY),
    CONFIG_VARIABLE("key_lookUp", DEFAULT_KEY),
    CONFIG_VARIABLE("key_lookDown", DEFAULT_KEY),
    CONFIG_VARIABLE("key_fire", DEFAULT_KEY),
    CONFIG_VARIABLE("key_use", DEFAULT_KEY),
    CONFIG_VARIABLE("key_strafe", DEFAULT_KEY),
    CONFIG_VARIABLE("key_speed", DEFAULT_KEY),
    CONFIG_VARIABLE("use_mouse", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_fire", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_strafe", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_forward", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_speed", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_jump", DEFAULT_INT),
    CONFIG_VARIABLE("use_joystick", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_fire", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_strafe", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_use", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_speed", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_jump", DEFAULT_INT),
    CONFIG_VARIABLE("screenblocks", DEFAULT_INT),
    CONFIG_VARIABLE("screensize", DEFAULT_INT),
    CONFIG_VARIABLE("detaillevel", DEFAULT_INT),
    CONFIG_VARIABLE("snd_channels", DEFAULT_INT),
    CONFIG_VARIABLE("snd_musicdevice", DEFAULT_INT),
    CONFIG_VARIABLE("snd_sfxdevice", DEFAULT_INT),
    CONFIG_VARIABLE("snd_sbport", DEFAULT_INT),
    CONFIG_VARIABLE("snd_sbirq", DEFAULT_INT),
    CONFIG_VARIABLE("snd_sbdma", DEFAULT_INT),
    CONFIG_VARIABLE("snd_mport", DEFAULT_INT),
    CONFIG_VARIABLE("usegamma", DEFAULT_INT),
    CONFIG_VARIABLE("savedir", DEFAULT_STRING),
    CONFIG_VARIABLE("messageson", DEFAULT_INT),
    CONFIG_VARIABLE("back_flat", DEFAULT_STRING),
    CONFIG_VARIABLE("nickname", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro0", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro1", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro2", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro3", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro4", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro5", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro6", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro7", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro8", DEFAULT_STRING),
    CONFIG_VARIABLE("chatmacro9", DEFAULT_STRING),
    CONFIG_VARIABLE("comport", DEFAULT_INT),
};

config_variable_t extra_table[] = {
    CONFIG_VARIABLE("video_driver", DEFAULT_STRING),
    CONFIG_VARIABLE("window_position", DEFAULT_STRING),
    CONFIG_VARIABLE("fullscreen", DEFAULT_INT),
    CONFIG_VARIABLE("video_display", DEFAULT_INT),
    CONFIG_VARIABLE("aspect_ratio_correct", DEFAULT_INT),
    CONFIG_VARIABLE("smooth_pixel_scaling", DEFAULT_INT),
    CONFIG_VARIABLE("integer_scaling", DEFAULT_INT),
    CONFIG_VARIABLE("vga_porch_flash", DEFAULT_INT),
    CONFIG_VARIABLE("window_width", DEFAULT_INT),
    CONFIG_VARIABLE("window_height", DEFAULT_INT),
    CONFIG_VARIABLE("fullscreen_width", DEFAULT_INT),
    CONFIG_VARIABLE("fullscreen_height", DEFAULT_INT),
    CONFIG_VARIABLE("force_software_renderer", DEFAULT_INT),
    CONFIG_VARIABLE("max_scaling_buffer_pixels", DEFAULT_INT),
    CONFIG_VARIABLE("startup_delay", DEFAULT_INT),
    CONFIG_VARIABLE("graphical_startup", DEFAULT_INT),
    CONFIG_VARIABLE("show_endoom", DEFAULT_INT),
    CONFIG_VARIABLE("show_diskicon", DEFAULT_INT),
    CONFIG_VARIABLE("png_screenshots", DEFAULT_INT),
    CONFIG_VARIABLE("snd_samplerate", DEFAULT_INT),
    CONFIG_VARIABLE("snd_cachesize", DEFAULT_INT),
    CONFIG_VARIABLE("snd_maxslicetime_ms", DEFAULT_INT),
    CONFIG_VARIABLE("snd_pitchshift", DEFAULT_INT),
    CONFIG_VARIABLE("snd_musiccmd", DEFAULT_STRING),
    CONFIG_VARIABLE("snd_dmxoption", DEFAULT_STRING),
    CONFIG_VARIABLE("opl_io_port", DEFAULT_INT_HEX),
    CONFIG_VARIABLE("use_libsamplerate", DEFAULT_INT),
    CONFIG_VARIABLE("libsamplerate_scale", DEFAULT_FLOAT),
    CONFIG_VARIABLE("autoload_path", DEFAULT_STRING),
    CONFIG_VARIABLE("music_pack_path", DEFAULT_STRING),
    CONFIG_VARIABLE("timidity_cfg_path", DEFAULT_STRING),
    CONFIG_VARIABLE("gus_patch_path", DEFAULT_STRING),
    CONFIG_VARIABLE("gus_ram_kb", DEFAULT_INT),
    CONFIG_VARIABLE("winmm_midi_device", DEFAULT_STRING),
    CONFIG_VARIABLE("winmm_complevel", DEFAULT_INT),
    CONFIG_VARIABLE("winmm_reset_type", DEFAULT_INT),
    CONFIG_VARIABLE("winmm_reset_delay", DEFAULT_INT),
    CONFIG_VARIABLE("vanilla_savegame_limit", DEFAULT_INT),
    CONFIG_VARIABLE("vanilla_demo_limit", DEFAULT_INT),
    CONFIG_VARIABLE("vanilla_keyboard_mapping", DEFAULT_INT),
    CONFIG_VARIABLE("player_name", DEFAULT_STRING),
    CONFIG_VARIABLE("grabmouse", DEFAULT_INT),
    CONFIG_VARIABLE("novert", DEFAULT_INT),
    CONFIG_VARIABLE("mouse_acceleration", DEFAULT_FLOAT),
    CONFIG_VARIABLE("mouse_threshold", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_strafeleft", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_straferight", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_turnleft", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_turnright", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_use", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_backward", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_prevweapon", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_nextweapon", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_invleft", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_invright", DEFAULT_INT),
    CONFIG_VARIABLE("mouseb_useartifact", DEFAULT_INT),
    CONFIG_VARIABLE("dclick_use", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_guid", DEFAULT_STRING),
    CONFIG_VARIABLE("joystick_index", DEFAULT_INT),
    CONFIG_VARIABLE("use_analog", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_x_axis", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_x_invert", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_turn_sensitivity", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_y_axis", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_y_invert", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_strafe_axis", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_strafe_invert", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_move_sensitivity", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_look_axis", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_look_invert", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_look_sensitivity", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button0", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button1", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button2", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button3", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button4", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button5", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button6", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button7", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button8", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button9", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button10", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button11", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button12", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button13", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button14", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button15", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_physical_button16", DEFAULT_INT),
    CONFIG_VARIABLE("use_gamepad", DEFAULT_INT),
    CONFIG_VARIABLE("gamepad_type", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_x_dead_zone", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_y_dead_zone", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_strafe_dead_zone", DEFAULT_INT),
    CONFIG_VARIABLE("joystick_look_dead_zone", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_strafeleft", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_straferight", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_menu_activate", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_toggle_automap", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_prevweapon", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_nextweapon", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_useartifact", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_invleft", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_invright", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_flyup", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_flydown", DEFAULT_INT),
    CONFIG_VARIABLE("joyb_flycenter", DEFAULT_INT),
    CONFIG_VARIABLE("key_pause", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_activate", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_up", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_down", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_left", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_right", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_back", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_forward", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_confirm", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_abort", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_help", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_save", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_load", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_volume", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_detail", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_qsave", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_endgame", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_messages", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_qload", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_quit", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_gamma", DEFAULT_KEY),
    CONFIG_VARIABLE("key_spy", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_incscreen", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_decscreen", DEFAULT_KEY),
    CONFIG_VARIABLE("key_menu_screenshot", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_toggle", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_north", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_south", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_east", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_west", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_zoomin", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_zoomout", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_maxzoom", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_follow", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_grid", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_mark", DEFAULT_KEY),
    CONFIG_VARIABLE("key_map_clearmark", DEFAULT_KEY),
    CONFIG_VARIABLE("key_weapon1", DEFAULT_KEY),
    CONFIG_VARIABLE("key_weapon2", DEFAULT_KEY),
    CONFIG_VARIABLE("key_weapon3", DEFAULT_KEY),
    CONFIG_VARIABLE("key_weapon4", DEFAULT_KEY),
    CONFIG_VARIABLE("key_weapon5", DEFAULT_KEY),
    CONFIG_VARIABLE("key_weapon6", DEFAULT_KEY),
    CONFIG_VARIABLE("key_weapon7", DEFAULT_KEY),
    CONFIG_VARIABLE("key_weapon8", DEFAULT_KEY),
    CONFIG_VARIABLE("key_prevweapon", DEFAULT_KEY),
    CONFIG_VARIABLE("key_nextweapon", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_quartz", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_urn", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_bomb", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_tome", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_ring", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_chaosdevice", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_shadowsphere", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_wings", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_torch", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_morph", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_all", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_health", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_poisonbag", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_blastradius", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_teleport", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_teleportother", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_egg", DEFAULT_KEY),
    CONFIG_VARIABLE("key_arti_invulnerability", DEFAULT_KEY),
    CONFIG_VARIABLE("key_message_refresh", DEFAULT_KEY),
    CONFIG_VARIABLE("key_demo_quit", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msg", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msgplayer1", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msgplayer2", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msgplayer3", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msgplayer4", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msgplayer5", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msgplayer6", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msgplayer7", DEFAULT_KEY),
    CONFIG_VARIABLE("key_multi_msgplayer8", DEFAULT_KEY),
};

#undef CONFIG_VARIABLE

// The reader's limits: a name of at most 79 bytes, a value of at most 99.
constexpr size_t kMaxNameLength = 79;
constexpr size_t kMaxValueLength = 99;
// Far beyond any settings file (the largest holds a few hundred short lines);
// anything bigger is not one and is not read.
constexpr size_t kMaxConfigFileBytes = 1024 * 1024;
// Every value starts in this column (counted from 1).
constexpr size_t kValueColumn = 31;
constexpr int kShiftKey = 182;
constexpr int kShiftScanCode = 54;

constexpr const char *kMusicPackPathName = "music_pack_path";
constexpr const char *kHelpSiteBase = "https://www.quillvane.org/";

std::string main_filename = "default.cfg";
std::string extra_filename = "quillvane-doom.cfg";
// The game's name for its per-user folder ("doom", "hexen", ...).
std::string config_game = "doom";
// Where M_ChooseConfigDir put the files, and why.
plat_config_dir_t config_dir_choice;

// autoload_path is not shown by the setup; it only passes through the file.
config_string_t autoload_path_value;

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

// Each collection's names, indexed on first use: a file names every
// variable, so a linear search per line made loading quadratic.
struct name_index_t {
    const config_variable_t *variables = nullptr;
    int numvariables = 0;
    std::unordered_map<std::string_view, int> positions;
};

name_index_t &IndexOf(const config_collection_t &collection) {
    static std::unordered_map<const config_collection_t *, name_index_t> indexes;
    name_index_t &index = indexes[&collection];
    if (index.variables != collection.variables || index.numvariables != collection.numvariables) {
        index.variables = collection.variables;
        index.numvariables = collection.numvariables;
        index.positions.clear();
        for (int i = 0; i < collection.numvariables; ++i) {
            // emplace keeps the first of two equal names, as the search did.
            index.positions.emplace(collection.variables[i].name, i);
        }
    }
    return index;
}

config_variable_t *FindInIndex(config_collection_t &collection, const name_index_t &index,
                               std::string_view name) {
    const auto found = index.positions.find(name);
    return found == index.positions.end() ? nullptr : &collection.variables[found->second];
}

config_variable_t *FindInCollection(config_collection_t &collection, std::string_view name) {
    return FindInIndex(collection, IndexOf(collection), name);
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

// Where a value being set came from, for the warnings about one that cannot
// be taken: a line of a file, or the program itself (no file).
struct value_source_t {
    const char *file = nullptr;
    size_t line = 0;
};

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
// A configuration file opened for loading, with what its open learned.
struct opened_config_t {
    FILE *file = nullptr;
    int error = 0; // errno of a failed open
    plat_file_status_t status;
};

opened_config_t OpenConfigFile(const std::string &path) {
    opened_config_t opened;
    errno = 0;
    // Only a regular file: a FIFO would block start-up, a device such as
    // /dev/zero would never end.
    opened.file = M_OpenRegularFile(path.c_str(), opened.status);
    if (opened.file == nullptr) {
        opened.error = errno;
    }
    return opened;
}

void ParseEntries(config_collection_t &collection, byte_reader_t &reader, const std::string &path);

void LoadCollection(config_collection_t &collection, const std::string &path,
                    const opened_config_t &opened) {
    collection.unreadable = false;
    collection.unreadable_reason.clear();
    auto report_unreadable = [&](std::string reason) {
        collection.unreadable = true;
        collection.unreadable_reason = std::move(reason);
        std::fprintf(stderr, "M_LoadConfig: unable to read %s: %s\n", path.c_str(),
                     collection.unreadable_reason.c_str());
    };
    FILE *file = opened.file;
    if (file == nullptr) {
        // A missing file is the first run; any other failure means settings
        // that exist but were not read.
        if (opened.error == EINVAL) {
            report_unreadable("it is not a regular file");
        } else if (opened.error != 0 && opened.error != ENOENT) {
            report_unreadable(std::strerror(opened.error));
        }
        return;
    }
    if (opened.status.size > static_cast<long long>(kMaxConfigFileBytes)) {
        std::fclose(file);
        report_unreadable("it is larger than " + std::to_string(kMaxConfigFileBytes / 1024) +
                          " KiB, far more than settings take");
        return;
    }
    // One byte past the limit is read: the file may grow while it is read,
    // and only a file longer than the limit is too long.
    byte_reader_t reader(file, kMaxConfigFileBytes + 1);
    ParseEntries(collection, reader, path);
    std::fclose(file);
    if (reader.AtLimit()) {
        report_unreadable("it grew past " + std::to_string(kMaxConfigFileBytes / 1024) +
                          " KiB while it was read");
    }
}

// Loads a text as LoadCollection loads a file holding it; `name` stands for
// the file in messages.
void LoadCollectionFromText(config_collection_t &collection, std::string_view text,
                            const std::string &name) {
    collection.unreadable = false;
    collection.unreadable_reason.clear();
    if (text.size() > kMaxConfigFileBytes) {
        collection.unreadable = true;
        collection.unreadable_reason = "it is larger than " +
                                       std::to_string(kMaxConfigFileBytes / 1024) +
                                       " KiB, far more than settings take";
        return;
    }
    byte_reader_t reader(text);
    ParseEntries(collection, reader, name);
}

void ParseEntries(config_collection_t &collection, byte_reader_t &reader, const std::string &path) {
    std::string name;
    std::string value;
    bool first = true;
    int c = EOF;
    // Loading sets no names, so the index is looked up once.
    const name_index_t &index = IndexOf(collection);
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

        config_variable_t *variable = FindInIndex(collection, index, name);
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

// The whole text of a collection's file, one line per bound variable.
std::string FormatCollection(const config_collection_t &collection) {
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

bool SaveCollection(const config_collection_t &collection, const std::string &path,
                    config_file_save_t &report) {
    report = config_file_save_t{path, false, {}};
    if (collection.unreadable && path == collection.filename) {
        report.reason =
            "it could not be read (" + collection.unreadable_reason + "), so it is not overwritten";
        std::fprintf(stderr, "M_SaveConfig: %s could not be read, so it is not overwritten\n",
                     path.c_str());
        return false;
    }
    const std::string text = FormatCollection(collection);
    m_save_failure_t failure;
    if (!M_SaveFile(path.c_str(), text.data(), text.size(), &failure)) {
        const int error = failure.error;
        const std::string why = error != 0 ? std::strerror(error) : "the write failed";
        if (failure.read_only) {
            // The player's own way of keeping a file as it is.
            report.reason = "it is read-only (its owner may not write it), so it is left as it is";
        } else if ((error == ENOENT || error == ELOOP) && M_IsSymbolicLink(path.c_str())) {
            report.reason = error == ELOOP
                                ? "it is a symbolic link in a loop; the link is kept"
                                : "it is a symbolic link into a folder that does not exist; "
                                  "the link is kept";
        } else if (!failure.folder.empty()) {
            // Saving makes a new file in the folder first; the folder is what
            // to mend, unless the file could have been written over in place.
            report.reason =
                M_PathExists(path.c_str())
                    ? "no new file can be made in the folder " + failure.folder + " (" + why +
                          "), and the file itself cannot be written"
                    : "no file can be made in the folder " + failure.folder + " (" + why + ")";
        } else {
            report.reason = why;
        }
        std::fprintf(stderr, "M_SaveConfig: unable to write %s: %s\n", path.c_str(),
                     report.reason.c_str());
        return false;
    }
    report.saved = true;
    return true;
}

config_save_report_t save_report;

void BindAutoloadPath() {
    autoload_path_value = std::string();
    M_BindString("autoload_path", &autoload_path_value);
}

} // namespace

config_collection_t main_variables = {
    main_table, static_cast<int>(std::size(main_table)), {}, false, {}};
config_collection_t extra_variables = {
    extra_table, static_cast<int>(std::size(extra_table)), {}, false, {}};

// clang-format off
const int scan_to_key[128] = {
    0,   27,  49,  50,  51,  52,  53,  54,  55,  56,  57,  48,  45,  61,  127, 9,    // 0-15
    113, 119, 101, 114, 116, 121, 117, 105, 111, 112, 91,  93,  13,  157, 97,  115,  // 16-31
    100, 102, 103, 104, 106, 107, 108, 59,  39,  96,  182, 92,  122, 120, 99,  118,  // 32-47
    98,  110, 109, 44,  46,  47,  182, 42,  184, 32,  186, 187, 188, 189, 190, 191,  // 48-63
    192, 193, 194, 195, 196, 255, 198, 199, 173, 201, 45,  172, 204, 174, 43,  207,  // 64-79
    175, 209, 210, 211, 0,   0,   0,   215, 216, 0,   0,   0,   0,   0,   0,   0,    // 80-95
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // 96-111
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   217, 0,    // 112-127
};
// clang-format on

std::string config_dir;

config_variable_t *M_FindVariable(const char *name) {
    if (config_variable_t *variable = FindInCollection(main_variables, name)) {
        return variable;
    }
    if (config_variable_t *variable = FindInCollection(extra_variables, name)) {
        return variable;
    }
    I_Error("Unknown configuration variable: '%s'", name);
}

void M_BindInt(const char *name, int *location) {
    config_variable_t *variable = M_FindVariable(name);
    M_CONFIG_ASSERT(variable->type == DEFAULT_INT || variable->type == DEFAULT_INT_HEX ||
                    variable->type == DEFAULT_KEY);
    variable->location = location;
    variable->bound = 1;
}

void M_BindFloat(const char *name, float *location) {
    config_variable_t *variable = M_FindVariable(name);
    M_CONFIG_ASSERT(variable->type == DEFAULT_FLOAT);
    variable->location = location;
    variable->bound = 1;
}

void M_BindString(const char *name, config_string_t *location) {
    config_variable_t *variable = M_FindVariable(name);
    M_CONFIG_ASSERT(variable->type == DEFAULT_STRING);
    variable->location = location;
    variable->bound = 1;
}

int M_SetVariableFromText(const char *name, const char *text) {
    config_variable_t *variable = M_FindVariable(name);
    if (!variable->bound) {
        return 0;
    }
    SetVariable(*variable, text);
    return 1;
}

const char *M_LookupString(const char *name) {
    config_variable_t *variable = M_FindVariable(name);
    if (!variable->bound || variable->type != DEFAULT_STRING) {
        return nullptr;
    }
    const auto &text = *static_cast<const config_string_t *>(variable->location);
    return text ? text->c_str() : nullptr;
}

const char *M_NameOfBoundVariable(const void *location) {
    for (const config_collection_t *collection : {&main_variables, &extra_variables}) {
        for (int i = 0; i < collection->numvariables; ++i) {
            const config_variable_t &variable = collection->variables[i];
            if (variable.bound && variable.location == location) {
                return variable.name;
            }
        }
    }
    return nullptr;
}

void M_SetConfigFilenames(const char *main_name, const char *extra_name, const char *game) {
    main_filename = main_name;
    extra_filename = extra_name;
    config_game = game != nullptr ? game : "doom";
}

void M_ChooseConfigDir() {
    config_dir_choice = PLAT_ChooseConfigDir(exe_dir, config_game.c_str());
    config_dir = config_dir_choice.dir;
    M_CreateDirectory(config_dir.c_str());
}

bool M_ConfigInPerUserFolder() {
    return config_dir_choice.per_user;
}

bool M_ConfigFolderIsNew() {
    return config_dir_choice.per_user && config_dir_choice.made;
}

void M_LoadConfig() {
    BindAutoloadPath();

    std::string &main_path = main_variables.filename;
    int p = M_FindParmWithValues("-config", 1);
    if (p > 0) {
        main_path = myargv[p + 1];
        I_PrintMessage("\tdefault file: %s\n", main_path.c_str());
    } else {
        main_path = config_dir + main_filename;
    }

    std::string &extra_path = extra_variables.filename;
    p = M_FindParmWithValues("-extraconfig", 1);
    if (p > 0) {
        extra_path = myargv[p + 1];
        I_PrintMessage("        extra configuration file: %s\n", extra_path.c_str());
    } else {
        extra_path = config_dir + extra_filename;
    }

    opened_config_t main_file = OpenConfigFile(main_path);
    opened_config_t extra_file = OpenConfigFile(extra_path);
    // Each save would write one collection over the other, and the main
    // settings would be lost without a word. Two names that both opened are
    // one file when device and inode agree; otherwise the names tell.
    const bool same = main_file.status.has_identity && extra_file.status.has_identity
                          ? main_file.status.device == extra_file.status.device &&
                                main_file.status.inode == extra_file.status.inode
                          : M_SameFile(main_path.c_str(), extra_path.c_str());
    if (same) {
        for (FILE *file : {main_file.file, extra_file.file}) {
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        I_Error("The main configuration file %s and the extra configuration file %s are the "
                "same file.\nName two different files with -config and -extraconfig.",
                main_path.c_str(), extra_path.c_str());
    }

    LoadCollection(main_variables, main_path, main_file);
    LoadCollection(extra_variables, extra_path, extra_file);
}

void M_LoadConfigFromText(std::string_view main_text, std::string_view extra_text) {
    BindAutoloadPath();
    LoadCollectionFromText(main_variables, main_text, "the main configuration text");
    LoadCollectionFromText(extra_variables, extra_text, "the extra configuration text");
}

void M_SaveConfigToText(std::string &main_text, std::string &extra_text) {
    main_text = FormatCollection(main_variables);
    extra_text = FormatCollection(extra_variables);
}

bool M_SaveConfig() {
    // Said when it happens: at start nothing is saved yet, and a run that
    // leaves without saving saves nothing.
    I_PrintMessage("saving config in %s\n", main_variables.filename.c_str());
    return M_SaveConfigAs(main_variables.filename.c_str(), extra_variables.filename.c_str());
}

bool M_SaveConfigAs(const char *main_as, const char *extra_as) {
    bool main_ok = SaveCollection(main_variables, main_as, save_report.main);
    bool extra_ok = SaveCollection(extra_variables, extra_as, save_report.extra);
    return main_ok && extra_ok;
}

const config_save_report_t &M_GetSaveReport() {
    return save_report;
}

const std::string &M_GetMainConfigPath() {
    return main_variables.filename;
}
const std::string &M_GetExtraConfigPath() {
    return extra_variables.filename;
}

void M_SetMusicPackDir() {
    config_variable_t *variable = M_FindVariable(kMusicPackPathName);
    if (variable->bound && variable->type == DEFAULT_STRING) {
        const auto &current = *static_cast<const config_string_t *>(variable->location);
        if (current && !current->empty()) {
            return;
        }
    }

    std::optional<std::string> pref = PLAT_PrefPath();
    if (!pref) {
        I_PrintMessage("M_SetMusicPackDir: SDL_GetPrefPath failed, music pack directory not set\n");
        return;
    }
    std::string music_dir = *pref + "music-packs";
    M_CreateDirectory(pref->c_str());
    M_CreateDirectory(music_dir.c_str());

    if (variable->bound) {
        M_SetVariableFromText(kMusicPackPathName, music_dir.c_str());
    }

    std::string readme = M_StringJoin({
        "Extract music packs into this directory in .flac or .ogg format;\n",
        "they will be automatically loaded based on filename to replace the\n",
        "in-game music with high quality versions.\n",
        "\n",
        "For more information check here:\n",
        "\n",
        "  <",
        kHelpSiteBase,
        "wiki/index.php/Digital_music_packs>\n",
        "\n",
    });
    std::string readme_path = music_dir + DIR_SEPARATOR_S + "README.txt";
    M_SaveFile(readme_path.c_str(), readme.data(), readme.size());
}

std::string M_SaveGameDirFor([[maybe_unused]] const char *iwad_name) {
    int p = M_FindParmWithValues("-savedir", 1);
    if (p > 0 && myargv[p + 1].empty()) {
        // Joined with the separator it would name the root folder.
        std::fprintf(stderr, "Warning: ignoring -savedir with an empty folder name.\n");
        p = 0;
    }
    if (p > 0) {
        std::string dir = myargv[p + 1];
        // The whole path: a new nested folder needs every level made.
        if (!M_PathExists(dir.c_str()) && !M_CreateDirectories(dir.c_str())) {
            std::fprintf(stderr, "Save directory not changed: %s could not be made: %s\n",
                         dir.c_str(), std::strerror(errno));
            return std::string();
        }
        std::string result = dir + DIR_SEPARATOR_S;
        I_PrintMessage("Save directory changed to %s.\n", result.c_str());
        return result;
    }
    if (M_HasParm("-cdrom")) {
        return config_dir;
    }
    return std::string();
}

void M_UnbindAllVariables() {
    for (config_collection_t *collection : {&main_variables, &extra_variables}) {
        for (int i = 0; i < collection->numvariables; ++i) {
            config_variable_t &variable = collection->variables[i];
            variable.location = nullptr;
            variable.bound = 0;
            variable.untranslated = 0;
            variable.translated = 0;
        }
    }
}
