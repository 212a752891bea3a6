// The catalogue of configuration variables and its name index.
#include "config/m_variables.h"

#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace {

// Holds the two tables of settings that the configuration files may name, and turns a name from a
// file line into its record. The tables start with no storage bound; binding fills the records in
// place, so a found pointer leads straight to the live setting. Lookups go through a
// per-collection index that IndexOf builds on first use and shares between M_FindInCollection and
// config_name_finder_t. The finder also remembers its place in the table, so a file read in table
// order rarely hashes a name. The macro's values follow the field order of config_variable_t.
#define CONFIG_VARIABLE(name, type)                                                                \
    { name, nullptr, type, 0, 0, 0 }

// The order here is the order of lines in the main file, so moving an entry moves its line. Names
// are matched by exact case, and some differ in nothing else: "key_invleft" and "key_invLeft" are
// two settings, as are "key_lookup" and "key_lookUp". The table is not const because binding and
// loading write into its records.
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

// The type decides what kind of storage `location` must point to, so an entry and the code that
// binds it have to agree. Here "opl_io_port" is the one hexadecimal integer, and
// "libsamplerate_scale" and "mouse_acceleration" are the floats; a new entry with the wrong type
// would have its storage read as something else.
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

} // namespace

// Each collection's names, indexed on first use: a file names every
// variable, so a linear search per line made loading quadratic.
struct config_name_index_t {
    // The table the index was built from. Together with the count below it tells IndexOf whether
    // the index still fits its collection; a null pointer and a zero count mark one not yet
    // filled.
    const config_variable_t *variables = nullptr;
    int numvariables = 0;
    // Name to place in the table. The keys are views of the table's own name strings, not copies,
    // so those strings must outlive the index and must not be changed in place; the literals used
    // in this catalogue meet both conditions.
    std::unordered_map<std::string_view, int> positions;
    // Kept so that Find can reject a name by its length without measuring the table's name again
    // for each line of a file.
    std::vector<size_t> lengths; // of each name, in table order
    // When false, Find leaves out its shortcut and relies on `positions` alone.
    bool unique = true;          // no name twice, so a name found anywhere is the one
};

namespace {

// Returns the index of a collection, building it when it is missing or no longer fits. Entries are
// keyed by the collection's address, so a copy of a collection gets an index of its own.
// References to the elements of an unordered_map survive later insertions, which is why a finder
// may keep a pointer to the result while other collections are being indexed.
config_name_index_t &IndexOf(const config_collection_t &collection) {
    static std::unordered_map<const config_collection_t *, config_name_index_t> indexes;
    config_name_index_t &index = indexes[&collection];
    // A new entry has a null table and a zero count, so the first call for a filled collection
    // always builds. Later calls rebuild only when the table pointer or the count differs; a name
    // edited within the same table would go unnoticed.
    if (index.variables != collection.variables || index.numvariables != collection.numvariables) {
        index.variables = collection.variables;
        index.numvariables = collection.numvariables;
        // Both containers must be emptied before a rebuild: emplace would otherwise keep old
        // positions for names that are still present, and the new lengths would land behind the
        // old ones, out of step with the table.
        index.positions.clear();
        index.lengths.clear();
        for (int i = 0; i < collection.numvariables; ++i) {
            // emplace keeps the first of two equal names, as the search did.
            index.positions.emplace(collection.variables[i].name, i);
            // One length is added for each variable, repeated names included, so lengths[i] always
            // belongs to variables[i].
            index.lengths.push_back(std::strlen(collection.variables[i].name));
        }
        // A repeated name adds no second entry to `positions`, so the sizes differ exactly when
        // there is a repeat: the names a, b, a give 2 positions for 3 variables, and `unique`
        // becomes false.
        index.unique = index.positions.size() == static_cast<size_t>(collection.numvariables);
    }
    return index;
}

// The index must be the one built for this collection, since the position it yields is used on the
// collection's table without a further check. The result points into that table, so what the
// caller writes through it changes the setting itself.
config_variable_t *FindInIndex(config_collection_t &collection, const config_name_index_t &index,
                               std::string_view name) {
    // The view is hashed and compared as it stands, so a piece of a file line can be looked up
    // without being copied or null-terminated. Case counts.
    const auto found = index.positions.find(name);
    return found == index.positions.end() ? nullptr : &collection.variables[found->second];
}

} // namespace

// The tables are private to this source file and are reached from elsewhere through these
// collections. The count is taken from the array, so adding an entry needs no number changed here.
// The file name stays empty until a configuration is loaded.
config_collection_t main_variables = {
    main_table, static_cast<int>(std::size(main_table)), {}, false, {}};
// A separate collection with its own index: a lookup covers one collection only. "key_pause" is
// found here but gives null in main_variables, so a caller that does not know which file a setting
// belongs to has to ask both.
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

config_variable_t *M_FindInCollection(config_collection_t &collection, std::string_view name) {
    // Keeps no place between calls and checks through IndexOf each time that the index still fits,
    // which suits single lookups in any order. For the lines of a whole file config_name_finder_t
    // saves most of the hashing.
    return FindInIndex(collection, IndexOf(collection), name);
}

// The index is fetched once and only its address is kept, so Find does not check again whether it
// fits. The collection must outlive the finder, and its table and count must stay as they are
// while the finder is in use.
config_name_finder_t::config_name_finder_t(config_collection_t &collection)
    : collection_(collection), index_(&IndexOf(collection)) {}

// Tries the expected place first and the index second; both ways give the same variable as
// M_FindInCollection, and only the cost differs. After "sfx_volume" at position 1, next_ is 2, so
// with "music_volume" bound a following line of that name is matched at position 2 without
// hashing, and next_ becomes 3.
config_variable_t *config_name_finder_t::Find(std::string_view name) {
    const config_name_index_t &index = *index_;
    // With a repeated name the shortcut could meet the later entry, while the index gives the
    // first one. Requiring unique names keeps the two ways in agreement.
    if (index.unique) {
        // The next bound variable after the last one found: what a saved
        // file holds on its next line.
        int next = next_;
        // Unbound variables are passed over because a saved file has no lines for them. The walk
        // uses a local copy, so a failed guess does not move next_. `bound` is read from the table
        // at each call, so variables bound after the index was built are taken into account.
        while (next < collection_.numvariables && !collection_.variables[next].bound) {
            ++next;
        }
        // The order of the tests matters. The bound comes first because `next` may be one past the
        // last entry, and the lengths are compared before the bytes so that memcmp does not read
        // past the end of a shorter table name. The name passed in need not end in a null.
        if (next < collection_.numvariables && index.lengths[next] == name.size() &&
            std::memcmp(collection_.variables[next].name, name.data(), name.size()) == 0) {
            // After the last variable this equals the count; the next call then skips the walk and
            // goes to the index.
            next_ = next + 1;
            return &collection_.variables[next];
        }
    }
    // Reached for lines out of table order, unknown names and variables that are not bound. An
    // unbound variable is therefore still returned, and its `location` may be null, so the caller
    // must look at `bound` before using the storage.
    config_variable_t *variable = FindInIndex(collection_, index, name);
    // An unknown name leaves next_ alone, so one strange line in the middle of a file does not
    // lose the place for the lines after it.
    if (variable != nullptr) {
        // Subtracting the table's start gives the position, and the search resumes behind it,
        // forwards or backwards. A file that jumps from "mouse_sensitivity" at 0 to "key_right" at
        // 6 sets next_ to 7, so "key_left" is the next one tried if it is bound.
        next_ = static_cast<int>(variable - collection_.variables) + 1;
    }
    return variable;
}
