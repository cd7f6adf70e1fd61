#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    // Offscreen with the screens of the file, also when a display is there and when ctest lists them.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + KORVANE_TWO_SCREENS);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
