// The fixture of the keyboard and mouse window tests: the toolkit running,
// and the control bindings, the game and the desktop title put back after
// each test.
#pragma once

#include "config/m_controls.h"
#include "harness/tui_harness.h"
#include "setup/mode.h"
#include "ui_test_support.h"

class ControlWindowTest : public TuiHarnessTest {
  protected:
    void TearDown() override {
        TuiHarnessTest::TearDown();
        TUI_SetDesktopTitle(nullptr);
        CTL_ResetDefaults();
        current_mission = saved_mission_;
    }

    // Opens a window for the game through its "pressed" handler.
    void OpenFor(tui_signal_callback_t opener, int mission) {
        current_mission = mission;
        opener(nullptr, nullptr);
        setup_ui_test::Settle();
    }

  private:
    const int saved_mission_ = current_mission;
};
