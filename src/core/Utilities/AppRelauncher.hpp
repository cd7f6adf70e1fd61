#pragma once

namespace korvane {

// Starts a fresh instance of the application and quits this one.
class AppRelauncher {
public:
    AppRelauncher() = delete;
    // Quits even when the new instance fails to open, so a failed relaunch leaves none running;
    // the failure is logged if this process is still alive when it is reported.
    static void relaunch();
};

} // namespace korvane
