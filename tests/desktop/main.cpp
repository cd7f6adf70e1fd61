#include "SessionBus.hpp"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    // Every desktop test runs offscreen, also when a display is there and when ctest lists them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // And on a session bus of its own, from before Qt starts: nothing a test runs (korvane's reading
    // of the portal, a file manager asked to show files) reaches the desktop's bus or its services.
    const auto bus = korvane::test::SessionBus::startAsSessionBus();
    if (!bus) {
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
