#include "../../shared/ScopedEnvironmentVariable.hpp"
#include "Platform/DesktopFolders.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using korvane::testing::ScopedEnvironmentVariable;

// The application must keep its data where the watchdog looks for it, a relative or missing
// $XDG_DATA_HOME included.
TEST(DesktopFolders, DataFolderIsTheXdgDataHome) {
    ScopedEnvironmentVariable home("HOME", "/home/u");
    {
        ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", "/x/data");
        EXPECT_EQ(DesktopFolders().applicationSupportDirectory(), std::filesystem::path("/x/data"));
    }
    ScopedEnvironmentVariable relative("XDG_DATA_HOME", "data");
    EXPECT_EQ(DesktopFolders().applicationSupportDirectory(), std::filesystem::path("/home/u/.local/share"));
}
