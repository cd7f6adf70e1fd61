#pragma once

#include "EventLoopWait.hpp"

#include <QProcess>
#include <chrono>
#include <string>

namespace korvane::test {

// A settings manager of the test's own on the test's X server (helpers/XSettingsManagerStandIn.cpp),
// ordered through its standard input; it leaves, selection and all, when this object goes.
class XSettingsManagerStandIn {
public:
    XSettingsManagerStandIn() = default;
    XSettingsManagerStandIn(const XSettingsManagerStandIn&) = delete;
    XSettingsManagerStandIn& operator=(const XSettingsManagerStandIn&) = delete;
    ~XSettingsManagerStandIn() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10'000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Starts it; true once it owns the settings selection with "Adwaita" published.
    bool start() {
        process_.start(KORVANE_XSETTINGS_MANAGER_STAND_IN, {});
        return waitUntil([&] { return process_.canReadLine(); }) && process_.readLine().startsWith("owner ");
    }
    // Sends `order` and waits, up to `bound`, until the server has handled it.
    bool order(const std::string& order, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
        process_.write(QByteArray::fromStdString(order + "\n"));
        return waitUntil([&] { return process_.canReadLine(); }, bound) && process_.readLine() == "ok\n";
    }

private:
    QProcess process_;
};

} // namespace korvane::test
