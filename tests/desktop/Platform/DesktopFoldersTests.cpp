#include "../../shared/DataFolderCases.hpp"
#include "Platform/DesktopFolders.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(DesktopFolders, DataHomeFollowsTheRuleTheWatchdogFollows) {
    for (const auto& c : korvane::testing::dataFolderCases) {
        EXPECT_EQ(DesktopFolders::dataHome(c.xdgDataHome, c.home, c.passwordHome), c.dataHome) << c.name;
    }
}
