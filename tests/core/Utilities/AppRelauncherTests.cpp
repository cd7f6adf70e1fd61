/*
 * Checks that a relaunch asks the workspace for a separate instance and quits straight away,
 * whether or not the open succeeds.
 */
#include "SimulatedMac.hpp"
#include "Utilities/AppRelauncher.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(AppRelauncher, OpensANewInstanceAndQuitsWithoutWaiting) {
    SimulatedMac mac;
    AppRelauncher::relaunch();
    ASSERT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(mac.workspace().openedApplications()[0].url, mac.bundle().bundleUrl());
    EXPECT_TRUE(mac.workspace().openedApplications()[0].configuration.createsNewApplicationInstance);
    EXPECT_EQ(mac.application().terminateCount(), 1);
    // The quit is counted before the loop runs, so it cannot hinge on the outcome of the open.
    // Running the loop afterwards gives a late failure message its chance to show up.
    mac.loop().runPending();
    EXPECT_EQ(mac.log().countFormat("Relaunch failed: %s."), 0u);
}

TEST(AppRelauncher, AFailedOpenIsLoggedAndTheApplicationQuitsAnyway) {
    SimulatedMac mac;
    mac.workspace().openApplicationError = "The application could not be found";
    AppRelauncher::relaunch();
    EXPECT_EQ(mac.application().terminateCount(), 1);
    mac.loop().runPending();
    EXPECT_TRUE(mac.log().contains("Relaunch failed: The application could not be found.", "dock"));
}
