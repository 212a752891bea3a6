// The display density the desktop sets for applications: the Xft.dpi X
// resource read through Xlib's resource manager, as xrdb loads it.
#include "platform/platform_display.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct resource_case_t {
    const char *resources;
    int dpi;     // -1: no density
    bool warned; // a value that is there but no density is named
};

TEST(DisplayDensity, XftDpiResource) {
#if defined(_WIN32)
    GTEST_SKIP() << "X resources exist only on X11; Windows asks GDI";
#endif
    const std::string long_value = "Xft.dpi: " + std::string(500, 'x') + "\n";
    const resource_case_t cases[] = {
        // As GNOME, KDE and Xfce write it, alone or among other resources.
        {"Xft.dpi:\t192\n", 192, false},
        {"Xft.antialias:\t1\nXft.dpi:\t96\nXft.hinting:\t1\n", 96, false},
        {"Xft.dpi: 143.6  \n", 144, false},
        // Xlib's matching: by class, and through wildcards.
        {"Xft.Dpi: 120\n", 120, false},
        {"Xft*dpi: 120\n", 120, false},
        {"*dpi: 240\n", 240, false},
        {"*dpi: 240\nXft.dpi: 144\n", 144, false},
        // No such resource.
        {nullptr, -1, false},
        {"", -1, false},
        {"Xft.antialias: 1\nXcursor.size: 48\n", -1, false},
        {"Xft.dpix: 192\n", -1, false},
        // There, but no density: ignored with a word on standard error.
        {"Xft.dpi:\n", -1, true},
        {"Xft.dpi: abc\n", -1, true},
        {"Xft.dpi: 96dpi\n", -1, true},
        {"Xft.dpi: 96,5\n", -1, true},
        {"Xft.dpi: 0x60\n", -1, true},
        {"Xft.dpi: -96\n", -1, true},
        {"Xft.dpi: 0\n", -1, true},
        {"Xft.dpi: 0.4\n", -1, true},
        {"Xft.dpi: 20000\n", -1, true},
        {"Xft.dpi: 1e999\n", -1, true},
        {"Xft.dpi: nan\n", -1, true},
        {"Xft.dpi: inf\n", -1, true},
        {long_value.c_str(), -1, true},
    };
    for (const resource_case_t &c : cases) {
        SCOPED_TRACE(c.resources != nullptr ? c.resources : "(null)");
        int dpi = -1;
        testing::internal::CaptureStderr();
        int found = PLAT_DPIFromXResources(c.resources, &dpi);
        std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_EQ(found, c.dpi >= 0 ? 1 : 0);
        EXPECT_EQ(dpi, c.dpi) << "untouched when there is no density";
        if (c.warned) {
            EXPECT_NE(warning.find("Xft.dpi"), std::string::npos) << warning;
            EXPECT_LT(warning.size(), 200u) << "a long value is cut: " << warning;
        } else {
            EXPECT_EQ(warning, "");
        }
    }
}

} // namespace
