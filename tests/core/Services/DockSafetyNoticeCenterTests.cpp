/*
 * Tests the list of safety notices that observers follow: posting appends, dismissing removes by
 * equality, and the fixture counts the announcements that result.
 */
#include "Services/DockSafetyNoticeCenter.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Notice = DockSafetyNoticeCenter::Notice;

class DockSafetyNoticeCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        subscription = center.notices.sink([this](const std::vector<Notice>&) { ++announcements; });
        // Subscribing delivers the current list at once; the reset leaves only what the test
        // itself causes.
        announcements = 0;
    }

    DockSafetyNoticeCenter center;
    int announcements = 0;
    // Declared after the center, so it is destroyed first and ends the subscription while the
    // center still exists.
    Cancellable subscription;
    const Notice restoredAt1 = Notice::watchdogRestoredDock(Date(1));
    const Notice restoredAt2 = Notice::watchdogRestoredDock(Date(2));
    const Notice validationFailed = Notice::disabledAfterOSUpdateValidationFailure();
};

TEST_F(DockSafetyNoticeCenterTest, postingNothingAnnouncesNothing) {
    center.post({});
    EXPECT_EQ(announcements, 0);
    EXPECT_TRUE(center.notices->empty());
}

TEST_F(DockSafetyNoticeCenterTest, postAppendsInOrderAndDismissRemovesEveryEqualCopy) {
    center.post({restoredAt1, validationFailed});
    center.post({restoredAt1});
    // One announcement per call, not per notice: three notices came in two posts.
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(*center.notices, (std::vector<Notice>{restoredAt1, validationFailed, restoredAt1}));

    center.dismiss(restoredAt1);
    EXPECT_EQ(*center.notices, std::vector<Notice>{validationFailed});
    // Both copies went in a single announcement, 2 + 1 = 3.
    EXPECT_EQ(announcements, 3);
}

TEST_F(DockSafetyNoticeCenterTest, dismissingAnAbsentNoticeStillAnnouncesTheUnchangedList) {
    center.post({restoredAt1});
    center.dismiss(restoredAt2); // same case, another date: not equal
    EXPECT_EQ(*center.notices, std::vector<Notice>{restoredAt1});
    EXPECT_EQ(announcements, 2);
}

} // namespace
