/*
 * Runs FileManagerSelection::show against a real message bus to see which URLs reach a file
 * manager and which go to the fallback. Calls leave through caller_, while service_ plays the
 * desktop's side and has a file manager only once a test registers one there. Replies travel
 * through the event loop, so each result is awaited with waitUntil instead of being read straight
 * after show().
 */
#include "EventLoopWait.hpp"
#include "Platform/FileManagerSelection.hpp"
#include "SessionBus.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>
#include <optional>

namespace korvane {
namespace {

using test::waitUntil;

// Answers the file manager's "show items" call on a bus and keeps what it was asked.
class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Only the method name is compared, so a call on another interface with the same name
        // would be answered too. Returning false for the rest leaves the refusal to QtDBus.
        if (message.member() == FileManagerSelection::method) {
            shown = message.arguments().value(0).toStringList();
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    // Empty until a call arrives, which keeps "never asked" apart from "asked with an empty list".
    std::optional<QStringList> shown;
};

// A private session bus of its own, so the test never reaches the desktop's file manager.
class FileManagerSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        bus_ = test::SessionBus::start(whyNot);
        // A fatal failure here leaves SetUp before bus_ is dereferenced below. TearDown still runs
        // then, with both pointers null.
        ASSERT_TRUE(bus_) << whyNot;
        const QString address = QString::fromStdString(bus_->address());
        // Qt keeps connections in a process-wide table under these names, so TearDown has to
        // disconnect the same two strings before the next test can connect to its own bus.
        caller_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "caller"));
        ASSERT_TRUE(caller_->isConnected());
        service_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "file-manager"));
    }
    void TearDown() override {
        // Qt closes a connection only when no QDBusConnection object refers to it, so ours go
        // before the names are disconnected.
        caller_.reset();
        service_.reset();
        QDBusConnection::disconnectFromBus("caller");
        QDBusConnection::disconnectFromBus("file-manager");
    }

    std::optional<test::SessionBus> bus_;
    std::unique_ptr<QDBusConnection> caller_;
    std::unique_ptr<QDBusConnection> service_;
};

TEST_F(FileManagerSelectionTest, theFileManagerIsAskedToShowTheFilesAndNothingFallsBack) {
    FakeFileManager fileManager;
    // The object is registered before the service name, so whoever sees the name finds the object
    // already answering.
    ASSERT_TRUE(service_->registerVirtualObject(FileManagerSelection::path, &fileManager));
    ASSERT_TRUE(service_->registerService(FileManagerSelection::service));
    bool fellBack = false;
    FileManagerSelection::show(*caller_,
                               {Url::fileUrl("/home/u/My Notes.txt"), *Url::parse("https://example.com"),
                                Url::fileUrl("/usr/share/applications/a.desktop")},
                               [&](const std::vector<Url>&) { fellBack = true; });
    ASSERT_TRUE(waitUntil([&] { return fileManager.shown.has_value(); }));
    // Of the three URLs, the https one is left out, the two files keep their order, and the space
    // in "My Notes.txt" arrives as %20.
    EXPECT_EQ(*fileManager.shown,
              (QStringList{"file:///home/u/My%20Notes.txt", "file:///usr/share/applications/a.desktop"}));
    // Proving that nothing happens costs the whole 200 ms, as the wait can end early only on a
    // failure.
    EXPECT_FALSE(waitUntil([&] { return fellBack; }, std::chrono::milliseconds(200)));
}

TEST_F(FileManagerSelectionTest, withoutAFileManagerOnTheBusTheFilesGoToTheFallback) {
    std::optional<std::vector<Url>> fallback;
    const Url file = Url::fileUrl("/home/u/notes.txt");
    // service_ is connected but owns no service name here, so the call finds no receiver and the
    // file comes back through the callback.
    FileManagerSelection::show(*caller_, {file}, [&](const std::vector<Url>& files) { fallback = files; });
    ASSERT_TRUE(waitUntil([&] { return fallback.has_value(); }));
    EXPECT_EQ(*fallback, std::vector<Url>{file});

    // Nothing to show: nothing is asked and nothing falls back.
    fallback.reset();
    FileManagerSelection::show(*caller_, {*Url::parse("https://example.com")},
                               [&](const std::vector<Url>& files) { fallback = files; });
    EXPECT_FALSE(waitUntil([&] { return fallback.has_value(); }, std::chrono::milliseconds(200)));
}

} // namespace
} // namespace korvane
