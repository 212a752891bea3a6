#include "platform/platform_registry.h"

#include <gtest/gtest.h>

namespace {

#if !defined(_WIN32)
// Without a registry every game location read from it is simply absent.
TEST(PlatformRegistryTest, FindsNothingWithoutARegistry) {
    EXPECT_EQ(ReadRegistryString(REGISTRY_LOCAL_MACHINE, "Software\\Valve\\Steam", "InstallPath"),
              std::nullopt);
    EXPECT_EQ(ReadRegistryString(REGISTRY_LOCAL_MACHINE, "", ""), std::nullopt);
}
#endif

} // namespace
