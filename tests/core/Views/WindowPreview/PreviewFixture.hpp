#pragma once

#include "Foundation/SharedInstance.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "SimImages.hpp"
#include "SimPreviewPanelWindow.hpp"
#include "SimulatedMac.hpp"
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace korvane::testing {

// A simulated Mac with one running application, "Editor", whose windows a test adds, on a
// 1440 × 900 display; screen recording allowed unless a test says otherwise.
class PreviewFixture : public ::testing::Test {
protected:
    static constexpr std::int32_t editorPID = 410;

    PreviewFixture() {
        mac.screens().setScreens({SimScreens::makeScreen(1, {0, 0, 1440, 900})});
        mac.screenCapture().granted = true;
        RunningApplication editor;
        editor.processIdentifier = editorPID;
        editor.bundleUrl = editorURL();
        editor.localizedName = "Editor";
        mac.workspace().launch(editor);
        setRecordingStatus(ScreenRecordingPermissionMonitor::Status::granted);
    }

    static Url editorURL() { return Url::fileUrl("/Applications/Editor.app", true); }
    static DockItem editorItem() {
        return DockItem(DockItem::Kind::app(editorURL()), std::nullopt, std::nullopt);
    }
    static DockItem otherItem(const std::string& name) {
        return DockItem(DockItem::Kind::app(Url::fileUrl("/Applications/" + name + ".app", true)),
                        std::nullopt, std::nullopt);
    }

    // An on-screen window of the editor with an image to capture; `normal`: the window server
    // vouches that it is an ordinary window.
    void addWindow(std::uint32_t id, const std::string& title, std::int32_t pid = editorPID,
                   bool normal = false) {
        SCWindow window;
        window.windowID = id;
        // Apart from each other, so none is merged into another as a near-duplicate.
        window.frame = Rect(static_cast<double>(id % 4) * 420, static_cast<double>(id / 4) * 320, 400, 300);
        window.title = title;
        window.owningApplication = SCRunningApplication{pid, "", "Editor"};
        window.isNormalWindow = normal;
        mac.screenCapture().windows.push_back(window);
        mac.screenCapture().windowImages[id] = SimImages::solid(800, 600, 0x336699ff);
    }
    void removeWindow(std::uint32_t id) {
        std::erase_if(mac.screenCapture().windows, [id](const SCWindow& w) { return w.windowID == id; });
        mac.screenCapture().windowImages.erase(id);
    }

    void setRecordingStatus(ScreenRecordingPermissionMonitor::Status status) {
        ScreenRecordingPermissionMonitor::shared().status = status;
    }

    SimulatedMac mac;
};

} // namespace korvane::testing
