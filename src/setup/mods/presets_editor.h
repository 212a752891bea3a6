// The preset editor of the "Play with mods" list: one preset's IWAD, its
// files in load order, its options and extra parameters, each change stored
// in the presets file as it is made.
#pragma once

#include <cstddef>

// What the list hears of the editor, each with the index of the preset in
// Presets(); run from the main loop.
struct preset_editor_hooks_t {
    void (*closed)(size_t index) = nullptr; // the editor was closed
    void (*launch)(size_t index) = nullptr; // F10: launch the preset
};

// Opens the editor on the preset (an index in Presets()); nothing when there
// is no such preset.
void OpenPresetEditor(size_t index, preset_editor_hooks_t hooks);
