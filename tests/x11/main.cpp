#include "X11Test.hpp"

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

namespace korvane::test {

namespace {
std::optional<XSession> session;
std::string whyNot;
} // namespace

XSession* currentXSession() {
    return session ? &*session : nullptr;
}

const std::string& whyNoXSession() {
    return whyNot;
}

} // namespace korvane::test

namespace {

bool onlyListing(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            return true;
        }
    }
    return false;
}

// The X server may take most of the test's time on a loaded machine; half of ctest's time-out
// leaves the rest for the test, and a server that never comes is reported before ctest stops us.
constexpr std::chrono::seconds sessionStartBound{KORVANE_X11_TEST_TIMEOUT_SECONDS / 2};

// Qt ends the process with exit(1) when its X connection breaks (the server died or closed it),
// in the middle of a test: the test is named, so that its failure says what was cut short.
void nameTheTestCutShort() {
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::cerr << "The test " << test->test_suite_name() << "." << test->name()
                  << " did not finish: the program exited while it ran (Qt exits when its X connection "
                     "breaks).\n";
    }
}

} // namespace

// Each test runs in its own process (ctest starts one per test), with its own Xvfb and openbox,
// so tests never see each other's windows and parallel runs never collide. Without its X session
// no test runs: the program fails with the reason.
int main(int argc, char* argv[]) {
    if (onlyListing(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    korvane::test::session = korvane::test::XSession::start(korvane::test::whyNot, {}, sessionStartBound);
    if (!korvane::test::session) {
        std::cerr << "No X session: " << korvane::test::whyNot << "\n";
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        std::atexit(nameTheTestCutShort);
        result = RUN_ALL_TESTS();
    }
    korvane::test::session.reset();
    return result;
}
