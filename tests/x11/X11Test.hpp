#pragma once

#include "XSession.hpp"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace korvane::test {

// The X session this test program runs in (started by main before the QApplication, which runs
// no test without one), and why there is none.
XSession* currentXSession();
const std::string& whyNoXSession();

// Base of every test that needs the X server.
class X11Test : public ::testing::Test {
protected:
    // Fails the test, naming what is missing, unless every program is on PATH: the test would
    // otherwise only time out waiting for what the program never does.
    static void requirePrograms(std::initializer_list<const char*> programs) {
        for (const char* program : programs) {
            ASSERT_TRUE(hasProgram(program)) << program << " is not installed (scripts/setup installs it)";
        }
    }
};

} // namespace korvane::test
