// The fixture of the "Play with mods" window tests: a game with a settings
// folder and a folder of WADs, the stand-in engine, and the moves a player
// makes in the list and the editor.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/m_misc.h"
#include "config/m_config.h"
#include "harness/tui_harness.h"
#include "setup/core/mode.h"
#include "setup/mods/presets.h"
#include "setup/mods/presets_file.h"
#include "setup/mods/presets_window.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"

namespace presets_test {

using setup_test::ScopedArgs;
using setup_test::TempDir;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::SelectedWidget;
using setup_ui_test::Settle;

class PresetsWindow : public TuiHarnessTest, protected setup_test::EngineWorld {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        SetGame(&game_table[0]);
        config_dir = settings.path() + qv_test::kDirSeparator;
        ResetPresets();
        M_LoadConfig();
        wads.Write("a.wad", "PWAD");
        wads.Write("b.wad", "PWAD");
        wads.Write("fix.deh", "Patch");
    }
    void TearDown() override {
        TuiHarnessTest::TearDown();
        ResetPresets();
    }

    void Open() {
        OpenPresetsWindow(nullptr, nullptr);
        Settle();
    }

    void Type(const std::string &text) {
        TH_TypeText(text.c_str());
        Settle();
    }

    // Moves the selection from the top of the window down, as the user
    // would, until the focused widget's speech says `spoken`.
    void SelectSpoken(const std::string &spoken) {
        for (int i = 0; i < 30; ++i) {
            TH_KeyPress(SDL_SCANCODE_UP);
        }
        Settle();
        std::string said;
        for (int i = 0; i < 30; ++i) {
            if (Spoken().find(spoken) != std::string::npos) {
                return;
            }
            said += Spoken() + " | ";
            Press(SDL_SCANCODE_DOWN);
        }
        ADD_FAILURE() << "nothing says " << spoken << "\n" << said << "\n" << TH_ScreenDump();
    }

    // The screen row that shows `text` ("" when none does): a long path is
    // cut at the front to fit its row.
    static std::string RowWith(const std::string &text) {
        const int y = FindText(text).second;
        return y >= 0 ? TH_Row(y) : "";
    }

    // Whether `text` is on the screen drawn as the selection (grey behind it).
    static testing::AssertionResult ShownSelected(const std::string &text) {
        const auto [x, y] = FindText(text);
        if (y < 0) {
            return testing::AssertionFailure() << text << " is not shown\n" << TH_ScreenDump();
        }
        if (TH_Cell(x, y).bg != TUI_COLOR_GREY) {
            return testing::AssertionFailure()
                   << text << " is shown, not as the selection (background " << TH_Cell(x, y).bg
                   << ")\n"
                   << TH_ScreenDump();
        }
        return testing::AssertionSuccess();
    }

    std::string Spoken() {
        tui_widget_t *leaf = TUI_GetFocusedLeaf(TUI_GetTopWindow());
        return leaf != nullptr ? TUI_DescribeWidget(leaf) : "(nothing)";
    }

    // Types a path into the "Add a file" box.
    void AddTyped(const std::string &path) {
        setup_ui_test::SelectWidgetAfter("Add a file",
                                         [] { return TUI_GetFocusedLeaf(TUI_GetTopWindow()); });
        Press(SDL_SCANCODE_RETURN);
        Type(path);
        Press(SDL_SCANCODE_RETURN);
    }

    void Drop(const std::string &path) {
        SDL_Event event = {};
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(path.c_str());
        TH_PushEvent(event);
        Settle();
    }

    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        const preset_list_t &list = Presets();
        if (!list.presets.empty()) {
            for (const preset_file_t &file : list.presets[0].files) {
                names.push_back((file.enabled ? "+" : "-") +
                                std::string(M_FileNamePart(file.path.c_str())));
            }
        }
        return names;
    }

    TempDir settings{"qv-presets-settings"};
    TempDir wads{"qv-presets-wads"};
    const std::string main_path = settings / "main.cfg";
    const std::string extra_path = settings / "extra.cfg";
    ScopedArgs args{{"quillvane-setup", "-config", main_path, "-extraconfig", extra_path}};
    setup_test::ScopedRestore<std::string> config_dir_{config_dir};
};

} // namespace presets_test
