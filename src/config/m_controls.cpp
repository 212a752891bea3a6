// Control bindings: the control variables with their built-in defaults and
// the per-game registration routines.
#include "config/m_controls.h"

#include <cstdio>

#include "config/m_config.h"

// Every control variable with its built-in default, once; the list defines
// the globals and lets CTL_ResetDefaults put them back.
#define CTL_CONTROL_LIST(X)                                                                        \
    X(key_right, 174)                                                                              \
    X(key_left, 172)                                                                               \
    X(key_up, 173)                                                                                 \
    X(key_down, 175)                                                                               \
    X(key_strafeleft, 44)                                                                          \
    X(key_straferight, 46)                                                                         \
    X(key_fire, 157)                                                                               \
    X(key_use, 32)                                                                                 \
    X(key_strafe, 184)                                                                             \
    X(key_speed, 182)                                                                              \
    X(mouseb_fire, 0)                                                                              \
    X(mouseb_strafe, 1)                                                                            \
    X(mouseb_forward, 2)                                                                           \
    X(mouseb_speed, 3)                                                                             \
    X(joyb_fire, 0)                                                                                \
    X(joyb_strafe, 1)                                                                              \
    X(joyb_use, 3)                                                                                 \
    X(joyb_speed, 2)                                                                               \
    X(joyb_menu_activate, -1)                                                                      \
    X(joyb_toggle_automap, -1)                                                                     \
    X(joyb_strafeleft, -1)                                                                         \
    X(joyb_straferight, -1)                                                                        \
    X(mouseb_strafeleft, -1)                                                                       \
    X(mouseb_straferight, -1)                                                                      \
    X(mouseb_turnleft, -1)                                                                         \
    X(mouseb_turnright, -1)                                                                        \
    X(mouseb_use, -1)                                                                              \
    X(mouseb_backward, -1)                                                                         \
    X(dclick_use, 1)                                                                               \
    X(key_pause, 255)                                                                              \
    X(key_message_refresh, 13)                                                                     \
    X(key_flyup, 201)                                                                              \
    X(key_flydown, 210)                                                                            \
    X(key_flycenter, 199)                                                                          \
    X(key_lookup, 209)                                                                             \
    X(key_lookdown, 211)                                                                           \
    X(key_lookcenter, 207)                                                                         \
    X(key_invleft, 91)                                                                             \
    X(key_invright, 93)                                                                            \
    X(key_useartifact, 13)                                                                         \
    X(mouseb_invleft, -1)                                                                          \
    X(mouseb_invright, -1)                                                                         \
    X(mouseb_useartifact, -1)                                                                      \
    X(joyb_invleft, -1)                                                                            \
    X(joyb_invright, -1)                                                                           \
    X(joyb_useartifact, -1)                                                                        \
    X(joyb_flyup, -1)                                                                              \
    X(joyb_flydown, -1)                                                                            \
    X(joyb_flycenter, -1)                                                                          \
    X(key_arti_quartz, 0)                                                                          \
    X(key_arti_urn, 0)                                                                             \
    X(key_arti_bomb, 0)                                                                            \
    X(key_arti_tome, 127)                                                                          \
    X(key_arti_ring, 0)                                                                            \
    X(key_arti_chaosdevice, 0)                                                                     \
    X(key_arti_shadowsphere, 0)                                                                    \
    X(key_arti_wings, 0)                                                                           \
    X(key_arti_torch, 0)                                                                           \
    X(key_arti_morph, 0)                                                                           \
    X(key_jump, 47)                                                                                \
    X(mouseb_jump, -1)                                                                             \
    X(joyb_jump, -1)                                                                               \
    X(key_arti_all, 127)                                                                           \
    X(key_arti_health, 92)                                                                         \
    X(key_arti_poisonbag, 48)                                                                      \
    X(key_arti_blastradius, 57)                                                                    \
    X(key_arti_teleport, 56)                                                                       \
    X(key_arti_teleportother, 55)                                                                  \
    X(key_arti_egg, 54)                                                                            \
    X(key_arti_invulnerability, 53)                                                                \
    X(key_useHealth, 104)                                                                          \
    X(key_invquery, 113)                                                                           \
    X(key_mission, 119)                                                                            \
    X(key_invPop, 122)                                                                             \
    X(key_invKey, 107)                                                                             \
    X(key_invHome, 199)                                                                            \
    X(key_invEnd, 207)                                                                             \
    X(key_invUse, 13)                                                                              \
    X(key_invDrop, 127)                                                                            \
    X(key_weapon1, 49)                                                                             \
    X(key_weapon2, 50)                                                                             \
    X(key_weapon3, 51)                                                                             \
    X(key_weapon4, 52)                                                                             \
    X(key_weapon5, 53)                                                                             \
    X(key_weapon6, 54)                                                                             \
    X(key_weapon7, 55)                                                                             \
    X(key_weapon8, 56)                                                                             \
    X(key_prevweapon, 0)                                                                           \
    X(key_nextweapon, 0)                                                                           \
    X(joyb_prevweapon, -1)                                                                         \
    X(joyb_nextweapon, -1)                                                                         \
    X(mouseb_prevweapon, -1)                                                                       \
    X(mouseb_nextweapon, -1)                                                                       \
    X(key_map_north, 173)                                                                          \
    X(key_map_south, 175)                                                                          \
    X(key_map_east, 174)                                                                           \
    X(key_map_west, 172)                                                                           \
    X(key_map_zoomin, 61)                                                                          \
    X(key_map_zoomout, 45)                                                                         \
    X(key_map_toggle, 9)                                                                           \
    X(key_map_maxzoom, 48)                                                                         \
    X(key_map_follow, 102)                                                                         \
    X(key_map_grid, 103)                                                                           \
    X(key_map_mark, 109)                                                                           \
    X(key_map_clearmark, 99)                                                                       \
    X(key_menu_activate, 27)                                                                       \
    X(key_menu_up, 173)                                                                            \
    X(key_menu_down, 175)                                                                          \
    X(key_menu_left, 172)                                                                          \
    X(key_menu_right, 174)                                                                         \
    X(key_menu_back, 127)                                                                          \
    X(key_menu_forward, 13)                                                                        \
    X(key_menu_confirm, 121)                                                                       \
    X(key_menu_abort, 110)                                                                         \
    X(key_menu_help, 187)                                                                          \
    X(key_menu_save, 188)                                                                          \
    X(key_menu_load, 189)                                                                          \
    X(key_menu_volume, 190)                                                                        \
    X(key_menu_detail, 191)                                                                        \
    X(key_menu_qsave, 192)                                                                         \
    X(key_menu_endgame, 193)                                                                       \
    X(key_menu_messages, 194)                                                                      \
    X(key_menu_qload, 195)                                                                         \
    X(key_menu_quit, 196)                                                                          \
    X(key_menu_gamma, 215)                                                                         \
    X(key_menu_incscreen, 61)                                                                      \
    X(key_menu_decscreen, 45)                                                                      \
    X(key_menu_screenshot, 0)                                                                      \
    X(key_demo_quit, 113)                                                                          \
    X(key_spy, 216)                                                                                \
    X(key_multi_msg, 116)

// Each list entry becomes a definition: X(key_right, 174) turns into "int key_right = 174;". The
// values are constants, so every control holds its default before any code runs. Naming a control
// twice in the list would be a redefinition and fail to compile.
#define CTL_DEFINE(name, value) int name = value;
// The expansion stands at file scope, outside the unnamed namespace below, so these variables have
// external linkage while the Strife constants stay private to this source. A new control needs an
// entry in the list, a bind call in one of the routines below and a name in the catalogue.
CTL_CONTROL_LIST(CTL_DEFINE)
#undef CTL_DEFINE

int multi_msg_player_keys[kMaxMessagePlayers] = {};

namespace {

// Strife's own defaults, assigned by CTL_RegisterStrife before binding.
constexpr int kStrifeMessageRefresh = 47; // /
// The list gives jump 47, the very code Strife uses for message refresh, so jump has to move as
// well or both controls would start on one key.
constexpr int kStrifeJump = 97;           // a
// Replaces 209 from the list, which Strife gives to looking down instead.
constexpr int kStrifeLookUp = 201;        // PGUP
// Replaces 211 from the list. The two look keys must change together: with only this one assigned,
// key_lookup and key_lookdown would both be 209.
constexpr int kStrifeLookDown = 209;      // PGDN
// Replaces 91 from the list; 210 is also the list's value for key_flydown, which
// CTL_RegisterStrife does not bind.
constexpr int kStrifeInvLeft = 210;       // INS
// Replaces 93 from the list. The code 211 is free for it only because looking down has moved from
// 211 to 209.
constexpr int kStrifeInvRight = 211;      // DEL

} // namespace

// Connects the basic movement, mouse and joystick controls with their names in the configuration.
// Binding hands over the address of each variable and leaves its value alone, so a control missing
// from the files keeps what it held before loading. A name and its variable are paired by hand: a
// misspelt name shows up only when this runs, as a fatal error, and a wrong address of type int
// would compile and tie the setting to another control.
void CTL_RegisterCore() {
    M_BindInt("key_right", &key_right);
    M_BindInt("key_left", &key_left);
    M_BindInt("key_up", &key_up);
    M_BindInt("key_down", &key_down);
    M_BindInt("key_strafeleft", &key_strafeleft);
    M_BindInt("key_straferight", &key_straferight);
    M_BindInt("key_fire", &key_fire);
    M_BindInt("key_use", &key_use);
    M_BindInt("key_strafe", &key_strafe);
    M_BindInt("key_speed", &key_speed);
    // Mouse and joystick controls go through the same M_BindInt as the keys, since all of them are
    // plain int variables; how the text in the file is read depends on the type the catalogue
    // gives the name, not on this call.
    M_BindInt("mouseb_fire", &mouseb_fire);
    M_BindInt("mouseb_strafe", &mouseb_strafe);
    M_BindInt("mouseb_forward", &mouseb_forward);
    M_BindInt("mouseb_speed", &mouseb_speed);
    M_BindInt("joyb_fire", &joyb_fire);
    M_BindInt("joyb_strafe", &joyb_strafe);
    M_BindInt("joyb_use", &joyb_use);
    M_BindInt("joyb_speed", &joyb_speed);
    M_BindInt("joyb_menu_activate", &joyb_menu_activate);
    M_BindInt("joyb_toggle_automap", &joyb_toggle_automap);
    M_BindInt("joyb_strafeleft", &joyb_strafeleft);
    M_BindInt("joyb_straferight", &joyb_straferight);
    M_BindInt("mouseb_strafeleft", &mouseb_strafeleft);
    M_BindInt("mouseb_straferight", &mouseb_straferight);
    M_BindInt("mouseb_turnleft", &mouseb_turnleft);
    M_BindInt("mouseb_turnright", &mouseb_turnright);
    M_BindInt("mouseb_use", &mouseb_use);
    M_BindInt("mouseb_backward", &mouseb_backward);
    M_BindInt("dclick_use", &dclick_use);
    M_BindInt("key_pause", &key_pause);
    // Strife changes the value of this variable in CTL_RegisterStrife but relies on this line for
    // the binding. Because the binding refers to the variable and not to a copy of its default,
    // the two routines can run in either order as long as both come before loading.
    M_BindInt("key_message_refresh", &key_message_refresh);
}

// Binds the flying, looking, inventory and artifact controls under their own names. The look and
// inventory variables are shared with CTL_RegisterStrife, which binds four of them under
// differently spelt names, so a change to their defaults in the list reaches this routine, while
// Strife replaces the values with its own.
void CTL_RegisterHereticHexen() {
    M_BindInt("key_flyup", &key_flyup);
    M_BindInt("key_flydown", &key_flydown);
    M_BindInt("key_flycenter", &key_flycenter);
    // The string here is the same as the variable's name; CTL_RegisterStrife reaches this same
    // variable as "key_lookUp". Keep both spellings as they are, since each must be found in the
    // catalogue.
    M_BindInt("key_lookup", &key_lookup);
    M_BindInt("key_lookdown", &key_lookdown);
    M_BindInt("key_lookcenter", &key_lookcenter);
    M_BindInt("key_invleft", &key_invleft);
    M_BindInt("key_invright", &key_invright);
    // Starts at 13, the same code as key_message_refresh. Defaults need not be unique: these
    // routines bind variables one by one and never compare their values.
    M_BindInt("key_useartifact", &key_useartifact);
    M_BindInt("mouseb_invleft", &mouseb_invleft);
    M_BindInt("mouseb_invright", &mouseb_invright);
    M_BindInt("mouseb_useartifact", &mouseb_useartifact);
    M_BindInt("joyb_invleft", &joyb_invleft);
    M_BindInt("joyb_invright", &joyb_invright);
    M_BindInt("joyb_useartifact", &joyb_useartifact);
    M_BindInt("joyb_flyup", &joyb_flyup);
    M_BindInt("joyb_flydown", &joyb_flydown);
    M_BindInt("joyb_flycenter", &joyb_flycenter);
    // Of the ten artifact keys bound from here on, only key_arti_tome starts with a key code, 127.
    // The others start at 0, the value scan_to_key uses for scan codes without a key.
    M_BindInt("key_arti_quartz", &key_arti_quartz);
    M_BindInt("key_arti_urn", &key_arti_urn);
    M_BindInt("key_arti_bomb", &key_arti_bomb);
    M_BindInt("key_arti_tome", &key_arti_tome);
    M_BindInt("key_arti_ring", &key_arti_ring);
    M_BindInt("key_arti_chaosdevice", &key_arti_chaosdevice);
    M_BindInt("key_arti_shadowsphere", &key_arti_shadowsphere);
    M_BindInt("key_arti_wings", &key_arti_wings);
    M_BindInt("key_arti_torch", &key_arti_torch);
    M_BindInt("key_arti_morph", &key_arti_morph);
}

// Adds jumping and further artifact keys. It does not bind the flying, looking and inventory
// controls, so a game that needs those as well must also call CTL_RegisterHereticHexen.
void CTL_RegisterHexen() {
    // The three jump variables are bound by CTL_RegisterStrife too, under the same names and to
    // the same storage. Running both routines would therefore leave these bindings unchanged, but
    // Strife's routine also sets key_jump to 97.
    M_BindInt("key_jump", &key_jump);
    M_BindInt("mouseb_jump", &mouseb_jump);
    M_BindInt("joyb_jump", &joyb_jump);
    M_BindInt("key_arti_all", &key_arti_all);
    M_BindInt("key_arti_health", &key_arti_health);
    // From here the defaults are the digit keys 0, 9, 8, 7, 6 and 5 in that order, as codes 48 and
    // 57 down to 53. The list gives key_weapon5 to key_weapon8 the codes 53 to 56, so a new digit
    // default should be checked against both groups.
    M_BindInt("key_arti_poisonbag", &key_arti_poisonbag);
    M_BindInt("key_arti_blastradius", &key_arti_blastradius);
    M_BindInt("key_arti_teleport", &key_arti_teleport);
    M_BindInt("key_arti_teleportother", &key_arti_teleportother);
    M_BindInt("key_arti_egg", &key_arti_egg);
    M_BindInt("key_arti_invulnerability", &key_arti_invulnerability);
}

// Unlike the other registration routines, this one also writes values, and to variables that other
// games share. Called after loading, it would overwrite what the files gave those six controls.
// The values stay in place when another game is set up later, until CTL_ResetDefaults restores the
// ones in the list.
void CTL_RegisterStrife() {
    // Registration runs before the files are read, so these become Strife's
    // defaults and stored values still win.
    key_message_refresh = kStrifeMessageRefresh;
    // Needed together with the line above: message refresh has just taken 47, which is what
    // key_jump holds by default.
    key_jump = kStrifeJump;
    // This and the next line move the pair from 209 and 211 to 201 and 209. Both are assigned
    // before loading, so a file that stores only one of them leaves the other at Strife's value.
    key_lookup = kStrifeLookUp;
    key_lookdown = kStrifeLookDown;
    key_invleft = kStrifeInvLeft;
    key_invright = kStrifeInvRight;

    // Binding after the assignments is not what makes them defaults, since a binding refers to the
    // variable itself. What counts is that both steps are finished before the configuration is
    // loaded.
    M_BindInt("key_jump", &key_jump);
    // The setting's name and the variable differ in case for this and the next three lines: the
    // string must match the catalogue entry, while the variable is the one
    // CTL_RegisterHereticHexen binds as "key_lookup". Should both routines run, two settings would
    // share one variable, and whichever is set last decides its value.
    M_BindInt("key_lookUp", &key_lookup);
    M_BindInt("key_lookDown", &key_lookdown);
    M_BindInt("key_invLeft", &key_invleft);
    M_BindInt("key_invRight", &key_invright);
    // From here to key_invDrop the controls belong to this routine alone and use their defaults
    // straight from the list, so they need no assignment above.
    M_BindInt("key_useHealth", &key_useHealth);
    M_BindInt("key_invquery", &key_invquery);
    M_BindInt("key_mission", &key_mission);
    M_BindInt("key_invPop", &key_invPop);
    M_BindInt("key_invKey", &key_invKey);
    // Starts at 199, and key_invEnd at 207, the codes the list also gives key_flycenter and
    // key_lookcenter. This routine binds neither of those two.
    M_BindInt("key_invHome", &key_invHome);
    M_BindInt("key_invEnd", &key_invEnd);
    M_BindInt("key_invUse", &key_invUse);
    M_BindInt("key_invDrop", &key_invDrop);
    M_BindInt("mouseb_jump", &mouseb_jump);
    M_BindInt("joyb_jump", &joyb_jump);
}

// Binds the direct weapon keys and the previous and next controls for keyboard, joystick and
// mouse. The eight direct keys start at 49 to 56, which are the digits 1 to 8. All eight are bound
// whatever the game, as the routine takes no count.
void CTL_RegisterWeapons() {
    M_BindInt("key_weapon1", &key_weapon1);
    M_BindInt("key_weapon2", &key_weapon2);
    M_BindInt("key_weapon3", &key_weapon3);
    M_BindInt("key_weapon4", &key_weapon4);
    M_BindInt("key_weapon5", &key_weapon5);
    M_BindInt("key_weapon6", &key_weapon6);
    M_BindInt("key_weapon7", &key_weapon7);
    M_BindInt("key_weapon8", &key_weapon8);
    // The two keyboard controls start at 0, whereas their joystick and mouse counterparts start at
    // -1. Zero would not do for the latter, because mouseb_fire and joyb_fire use 0 as an ordinary
    // default.
    M_BindInt("key_prevweapon", &key_prevweapon);
    M_BindInt("key_nextweapon", &key_nextweapon);
    M_BindInt("joyb_prevweapon", &joyb_prevweapon);
    M_BindInt("joyb_nextweapon", &joyb_nextweapon);
    M_BindInt("mouseb_prevweapon", &mouseb_prevweapon);
    M_BindInt("mouseb_nextweapon", &mouseb_nextweapon);
}

// Binds the map controls as variables of their own, even where the defaults repeat others. For
// example, key_map_north and key_up both start at 173, so one can be changed in the configuration
// without moving the other.
void CTL_RegisterAutomap() {
    M_BindInt("key_map_north", &key_map_north);
    M_BindInt("key_map_south", &key_map_south);
    M_BindInt("key_map_east", &key_map_east);
    M_BindInt("key_map_west", &key_map_west);
    // Zooming in and out starts at 61 and 45, the same codes as key_menu_incscreen and
    // key_menu_decscreen.
    M_BindInt("key_map_zoomin", &key_map_zoomin);
    M_BindInt("key_map_zoomout", &key_map_zoomout);
    M_BindInt("key_map_toggle", &key_map_toggle);
    M_BindInt("key_map_maxzoom", &key_map_maxzoom);
    M_BindInt("key_map_follow", &key_map_follow);
    M_BindInt("key_map_grid", &key_map_grid);
    M_BindInt("key_map_mark", &key_map_mark);
    M_BindInt("key_map_clearmark", &key_map_clearmark);
}

// Binds the menu keys, which are separate from the movement keys although the arrows start alike:
// key_menu_up and key_up are both 173. Changing the movement keys in the configuration therefore
// leaves the menu's own direction keys as they were.
void CTL_RegisterMenu() {
    M_BindInt("key_menu_activate", &key_menu_activate);
    M_BindInt("key_menu_up", &key_menu_up);
    M_BindInt("key_menu_down", &key_menu_down);
    M_BindInt("key_menu_left", &key_menu_left);
    M_BindInt("key_menu_right", &key_menu_right);
    M_BindInt("key_menu_back", &key_menu_back);
    M_BindInt("key_menu_forward", &key_menu_forward);
    // Confirm and abort start at 121 and 110, the letters y and n.
    M_BindInt("key_menu_confirm", &key_menu_confirm);
    M_BindInt("key_menu_abort", &key_menu_abort);
    M_BindInt("key_menu_help", &key_menu_help);
    M_BindInt("key_menu_save", &key_menu_save);
    M_BindInt("key_menu_load", &key_menu_load);
    M_BindInt("key_menu_volume", &key_menu_volume);
    M_BindInt("key_menu_detail", &key_menu_detail);
    M_BindInt("key_menu_qsave", &key_menu_qsave);
    M_BindInt("key_menu_endgame", &key_menu_endgame);
    M_BindInt("key_menu_messages", &key_menu_messages);
    M_BindInt("key_menu_qload", &key_menu_qload);
    M_BindInt("key_menu_quit", &key_menu_quit);
    M_BindInt("key_menu_gamma", &key_menu_gamma);
    M_BindInt("key_menu_incscreen", &key_menu_incscreen);
    M_BindInt("key_menu_decscreen", &key_menu_decscreen);
    M_BindInt("key_menu_screenshot", &key_menu_screenshot);
    // This and key_spy are bound here despite lacking the menu prefix. A setup that leaves out
    // CTL_RegisterMenu also leaves these two unbound, so the files could not change them.
    M_BindInt("key_demo_quit", &key_demo_quit);
    M_BindInt("key_spy", &key_spy);
}

// Binds the general message key and then one key for each player up to player_count. With zero or
// a negative count the loop does not run and only key_multi_msg is bound. With 4, the first four
// array elements are bound and the rest keep their values without a binding from this call.
void CTL_RegisterMessageKeys(int player_count) {
    M_BindInt("key_multi_msg", &key_multi_msg);
    // The catalogue holds eight player keys; a larger count must not run off
    // the array.
    if (player_count > kMaxMessagePlayers) {
        // Only the upper end needs limiting, because a count below 1 already ends the loop before
        // its first round. Raising the limit also needs matching names in the catalogue, since an
        // unknown name is a fatal error.
        player_count = kMaxMessagePlayers;
    }
    // Names count from 1 and the array from 0: "key_multi_msgplayer1" goes with element 0 and
    // "key_multi_msgplayer8" with element 7. That is why the loop starts at 1 and the index below
    // subtracts 1.
    for (int i = 1; i <= player_count; ++i) {
        // The fixed part of the name has 19 characters, so with a single digit and the closing
        // zero it takes 21 of the 32 bytes. The buffer lasts for one round only; the name serves
        // to find the catalogue entry and must not be kept as a pointer.
        char name[32];
        std::snprintf(name, sizeof(name), "key_multi_msgplayer%i", i);
        // The array has static storage, so the element's address stays valid for the binding after
        // this routine returns.
        M_BindInt(name, &multi_msg_player_keys[i - 1]);
    }
}

// Puts back the built-in values, including the six that CTL_RegisterStrife replaces, so for Strife
// it must run before that routine and not after it. It touches values only: bindings and the scan
// codes remembered in the variable table remain, and clearing those is the task of
// M_UnbindAllVariables.
void CTL_ResetDefaults() {
// The same list now expands to assignments, X(key_jump, 47) giving "key_jump = 47;". Start values
// and reset values thus come from one place and cannot drift apart when a default is edited.
#define CTL_RESET(name, value) name = value;
    CTL_CONTROL_LIST(CTL_RESET)
#undef CTL_RESET
    for (int &key : multi_msg_player_keys) {
        // Matches the empty initializer of the array, which starts every player key at 0.
        key = 0;
    }
}
