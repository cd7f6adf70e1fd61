#pragma once

#include "EventLoopWait.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "X11Test.hpp"

#include <QTemporaryDir>
#include <fstream>
#include <memory>

namespace korvane::test {

// The whole desktop host on the test's X server, with its own configuration folder and an
// applications folder holding only the desktop entries the test writes.
class HostTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.filePath("config").toStdString()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.filePath("data").toStdString()));
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(home.filePath("system").toStdString()));
        std::filesystem::create_directories(applications());
    }
    std::filesystem::path applications() const { return home.filePath("data/applications").toStdString(); }
    std::filesystem::path writeEntry(const std::string& id, const std::string& body) const {
        const auto file = applications() / (id + ".desktop");
        std::ofstream(file) << "[Desktop Entry]\nType=Application\n" << body;
        return file;
    }
    // Starts the host once the test's entries are written, and waits until it has read them (on
    // its worker, as it logs).
    DesktopPlatform& startHost() {
        host = std::make_unique<DesktopPlatform>();
        // The entries come on a later turn of the loop than this one.
        struct Recorder : LogSink {
            explicit Recorder(LogSink& next) : next(next) { Logger::setSink(this); }
            ~Recorder() override { Logger::setSink(&next); }
            void write(const LogRecord& record) override {
                entriesRead =
                    entriesRead || record.format.find(" desktop entries under ") != std::string::npos;
                next.write(record);
            }
            LogSink& next;
            bool entriesRead = false;
        } recorder(host->logSink());
        EXPECT_TRUE(waitUntil([&] { return recorder.entriesRead; })) << "the host never read the entries";
        return *host;
    }

    QTemporaryDir home;
    std::unique_ptr<DesktopPlatform> host;
};

} // namespace korvane::test
