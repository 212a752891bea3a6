// Control bindings: one global int per key, mouse-button and joystick-button
// setting, with its built-in default, and the CTL_Register* routines that bind
// them to the configuration store under their names for the selected game.
//
// Values: keys hold key codes (0 none); mouse buttons 0 left, 1 right,
// 2 middle, 3 wheel up, 4 wheel down, 5+ further buttons, -1 none; joystick
// buttons a virtual button 0..16, -1 none (joyb_speed >= 20 means always run).
//
// Strife registers key_lookup, key_lookdown, key_invleft and key_invright
// under the names key_lookUp, key_lookDown, key_invLeft and key_invRight.
#pragma once

// What a mouse or joystick button binding holds for no button.
constexpr int kNoButton = -1;
// joyb_speed from this value on means "always run", not a button; ticking
// "Always run" stores kAlwaysRunValue.
constexpr int kAlwaysRunThreshold = 20;
constexpr int kAlwaysRunValue = 29;

// Core (every game).
extern int key_right, key_left, key_up, key_down;
extern int key_strafeleft, key_straferight;
extern int key_fire, key_use, key_strafe, key_speed;
extern int mouseb_fire, mouseb_strafe, mouseb_forward, mouseb_speed;
extern int joyb_fire, joyb_strafe, joyb_use, joyb_speed;
extern int joyb_menu_activate, joyb_toggle_automap;
extern int joyb_strafeleft, joyb_straferight;
extern int mouseb_strafeleft, mouseb_straferight;
extern int mouseb_turnleft, mouseb_turnright;
extern int mouseb_use, mouseb_backward;
extern int dclick_use;
extern int key_pause, key_message_refresh;

// Heretic and Hexen (look and inventory keys also Strife, see above).
extern int key_flyup, key_flydown, key_flycenter;
extern int key_lookup, key_lookdown, key_lookcenter;
extern int key_invleft, key_invright, key_useartifact;
extern int mouseb_invleft, mouseb_invright, mouseb_useartifact;
extern int joyb_invleft, joyb_invright, joyb_useartifact;
extern int joyb_flyup, joyb_flydown, joyb_flycenter;
extern int key_arti_quartz, key_arti_urn, key_arti_bomb, key_arti_tome;
extern int key_arti_ring, key_arti_chaosdevice, key_arti_shadowsphere;
extern int key_arti_wings, key_arti_torch, key_arti_morph;

// Hexen (jump also Strife).
extern int key_jump, mouseb_jump, joyb_jump;
extern int key_arti_all, key_arti_health, key_arti_poisonbag;
extern int key_arti_blastradius, key_arti_teleport, key_arti_teleportother;
extern int key_arti_egg, key_arti_invulnerability;

// Strife.
extern int key_useHealth, key_invquery, key_mission, key_invPop, key_invKey;
extern int key_invHome, key_invEnd, key_invUse, key_invDrop;

// Weapons (every game).
extern int key_weapon1, key_weapon2, key_weapon3, key_weapon4;
extern int key_weapon5, key_weapon6, key_weapon7, key_weapon8;
extern int key_prevweapon, key_nextweapon;
extern int joyb_prevweapon, joyb_nextweapon;
extern int mouseb_prevweapon, mouseb_nextweapon;

// Automap (every game).
extern int key_map_north, key_map_south, key_map_east, key_map_west;
extern int key_map_zoomin, key_map_zoomout, key_map_toggle, key_map_maxzoom;
extern int key_map_follow, key_map_grid, key_map_mark, key_map_clearmark;

// Menu (every game).
extern int key_menu_activate, key_menu_up, key_menu_down, key_menu_left;
extern int key_menu_right, key_menu_back, key_menu_forward;
extern int key_menu_confirm, key_menu_abort;
extern int key_menu_help, key_menu_save, key_menu_load, key_menu_volume;
extern int key_menu_detail, key_menu_qsave, key_menu_endgame;
extern int key_menu_messages, key_menu_qload, key_menu_quit, key_menu_gamma;
extern int key_menu_incscreen, key_menu_decscreen, key_menu_screenshot;
extern int key_demo_quit, key_spy;

// Chat (Doom, Heretic, Hexen).
constexpr int kMaxMessagePlayers = 8;
extern int key_multi_msg;
extern int multi_msg_player_keys[kMaxMessagePlayers];

void CTL_RegisterCore();
void CTL_RegisterHereticHexen();
void CTL_RegisterHexen();
// Assigns Strife's own defaults for six keys first, then binds.
void CTL_RegisterStrife();
void CTL_RegisterWeapons();
void CTL_RegisterAutomap();
void CTL_RegisterMenu();
// key_multi_msg and key_multi_msgplayer1..player_count (at most 8; more are
// ignored). The caller assigns the per-player defaults.
void CTL_RegisterMessageKeys(int player_count);

// Puts every control variable back to its built-in default (tests, and
// configuring another game in the same process).
void CTL_ResetDefaults();
