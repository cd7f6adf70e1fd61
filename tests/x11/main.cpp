#include "X11Test.hpp"

#include <QApplication>
#include <cstring>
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

} // namespace

// Each test runs in its own process (ctest starts one per test), with its own Xvfb and openbox,
// so tests never see each other's windows and parallel runs never collide.
int main(int argc, char* argv[]) {
    if (onlyListing(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    korvane::test::session = korvane::test::XSession::start(korvane::test::whyNot);
    if (korvane::test::session) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    korvane::test::session.reset();
    return result;
}
