#pragma once

#include "XSession.hpp"

#include <gtest/gtest.h>
#include <string>

namespace korvane::test {

// The X session this test program runs in (started by main before the QApplication), and why
// there is none when Xvfb or openbox is missing.
XSession* currentXSession();
const std::string& whyNoXSession();

// Base of every test that needs the X server: skips with the reason when there is none.
class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (currentXSession() == nullptr) {
            GTEST_SKIP() << "No X session: " << whyNoXSession();
        }
    }
};

} // namespace korvane::test
