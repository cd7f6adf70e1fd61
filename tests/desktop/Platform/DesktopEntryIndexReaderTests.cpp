#include "EventLoopWait.hpp"
#include "Platform/DesktopEntryIndexReader.hpp"
#include "Platform/QtScheduler.hpp"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

void writeEntry(const QTemporaryDir& folder, const std::string& id) {
    std::ofstream(folder.filePath(QString::fromStdString(id + ".desktop")).toStdString())
        << "[Desktop Entry]\nType=Application\nExec=" << id << "\n";
}

// The index is read away from the loop and handed back whole on it, never inside the request; a
// request made while a reading is under way is answered by a later reading.
TEST(DesktopEntryIndexReader, handsTheIndexBackOnTheLoopAndReadsAgainForALaterRequest) {
    QTemporaryDir folder;
    writeEntry(folder, "first");
    QtScheduler loop;
    std::vector<DesktopEntryIndex> handedBack;
    DesktopEntryIndexReader reader({folder.path().toStdString()}, loop,
                                   [&](DesktopEntryIndex index) { handedBack.push_back(std::move(index)); });

    reader.read();
    EXPECT_TRUE(handedBack.empty());
    ASSERT_TRUE(test::waitUntil([&] { return !handedBack.empty(); }));
    EXPECT_NE(handedBack.front().byId("first"), nullptr);

    writeEntry(folder, "second");
    reader.read();
    writeEntry(folder, "third");
    reader.read();
    ASSERT_TRUE(test::waitUntil([&] { return handedBack.back().byId("third") != nullptr; }));
    EXPECT_NE(handedBack.back().byId("second"), nullptr);
}

} // namespace
} // namespace korvane
