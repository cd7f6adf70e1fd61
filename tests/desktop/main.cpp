#include "SessionBus.hpp"

#include <QApplication>
#include <gtest/gtest.h>
#include <iostream>

int main(int argc, char* argv[]) {
    // Every desktop test runs offscreen, also when a display is there and when ctest lists them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // And on a session bus of its own, from before Qt starts: nothing a test runs (korvane's reading
    // of the portal, a file manager asked to show files) reaches the desktop's bus or its services.
    std::string whyNot;
    const auto bus = korvane::test::SessionBus::start(whyNot);
    if (!bus) {
        std::cerr << "No session bus: " << whyNot << "\n";
        return 1;
    }
    bus->makeSessionBus();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
