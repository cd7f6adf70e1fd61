#pragma once

#include "App/AppDelegate.hpp"
#include "RunningInstanceChannel.hpp"
#include "SingleInstanceLock.hpp"
#include "Views/QtAltTabOverlayPanel.hpp"
#include "Views/QtDockPanel.hpp"

namespace korvane {

class DesktopPlatform;

// The application on the desktop host: the Qt image and icon settings the docks draw with, the
// dock windows' factory, and the application delegate that builds and owns every service. Start-up
// runs on the loop's first turn; quitting the loop runs the delegate's quit sequence. A later start
// of korvane reaches it through the channel in `runtimeFolder` and has it show its Settings window.
class KorvaneApp {
public:
    // The program's entry point once the single-instance lock is korvane's: runs the application
    // and its main loop until it quits, and answers the loop's exit status. The lock is released
    // as soon as the quit sequence has saved what it saves, before anything that may take long.
    static int main(int argc, char* argv[], const std::filesystem::path& runtimeFolder,
                    SingleInstanceLock instanceLock);

    KorvaneApp(DesktopPlatform& platform, const std::filesystem::path& runtimeFolder,
               SingleInstanceLock instanceLock);
    KorvaneApp(const KorvaneApp&) = delete;
    KorvaneApp& operator=(const KorvaneApp&) = delete;

private:
    static void boundImageDecoding();
    static void chooseIconTheme();

    QtDockPanelFactory panels_;
    QtAltTabOverlayPanelFactory switcherPanels_;
    AppDelegate appDelegate_;
    RunningInstanceChannel laterStarts_;
    std::optional<SingleInstanceLock> instanceLock_;
};

} // namespace korvane
