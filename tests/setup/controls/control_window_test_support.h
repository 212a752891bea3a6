// The fixture of the keyboard and mouse window tests: the toolkit running,
// and the control bindings, the game and the desktop title put back after
// each test.
#pragma once

#include <string>

#include "config/m_controls.h"
#include "harness/tui_harness.h"
#include "setup/core/mode.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"

class ControlWindowTest : public TuiHarnessTest {
  protected:
    void TearDown() override {
        TuiHarnessTest::TearDown();
        TUI_SetDesktopTitle(nullptr);
        CTL_ResetDefaults();
    }

    // Opens a window for the game through its "pressed" handler.
    void OpenFor(tui_signal_callback_t opener, int mission) {
        current_mission = mission;
        opener(nullptr, nullptr);
        setup_ui_test::Settle();
    }

    // Whether the check box labelled `label` shows its marker.
    static bool Ticked(const std::string &label) {
        auto [x, y] = setup_ui_test::FindText(label);
        EXPECT_GE(x, 4) << label << "\n" << TH_ScreenDump();
        return TH_TextAt(x - 4, y, "(\u2022)");
    }

    // The inverted check box labelled `label` shows ticked exactly while the
    // variable is 0, and a click flips the variable.
    void ExpectInvertedCheckBox(tui_signal_callback_t opener, const std::string &label,
                                int *variable) {
        for (int value : {0, 1}) {
            SCOPED_TRACE(testing::Message() << label << ", variable " << value);
            *variable = value;
            OpenFor(opener, current_mission);
            EXPECT_EQ(Ticked(label), value == 0) << TH_ScreenDump();
            setup_ui_test::ClickText(label);
            EXPECT_EQ(*variable, 1 - value);
            TH_CloseAllWindows();
        }
    }

  private:
    setup_test::ScopedRestore<int> mission_{current_mission};
};
