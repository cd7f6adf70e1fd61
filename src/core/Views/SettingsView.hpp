#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/Dialogs.hpp"
#include "Platform/HttpClient.hpp"
#include "Platform/LocalKeyEventMonitors.hpp"
#include "Platform/LoginItems.hpp"
#include "Platform/UserDefaults.hpp"
#include "Platform/Workspace.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/DockSafetyNoticeCenter.hpp"
#include "Services/PermissionMonitor.hpp"
#include "Services/RurudeDezeManager.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Views/Settings/DocksSettingsView.hpp"
#include "Views/Settings/GeneralSettingsView.hpp"
#include "Views/Settings/HotkeysSettingsView.hpp"
#include "Views/Settings/PresetsSettingsView.hpp"
#include "Views/Settings/RurudeDezeSettingsView.hpp"
#include "Views/Settings/SettingsSection.hpp"
#include "Views/Settings/SettingsSidebar.hpp"
#include "Views/Settings/UpdatesSettingsView.hpp"

#include <memory>
#include <variant>

namespace korvane {

// The settings window's root view: the sidebar of sections and the page of the selected one.
// Each page is built afresh whenever its section is selected and dropped with its unsaved state
// when another is; the window itself belongs to the shell.
class SettingsView {
public:
    using Section = SettingsSection;

    static constexpr const char* windowTitle = "Zarvel Settings";
    // The window's content size in points.
    static constexpr double windowWidth = 720;
    static constexpr double windowHeight = 500;

    // The shell's single instances and the platform facilities the pages read. The window is
    // handed every single instance a page could show, the screen-recording monitor and the safety
    // notices among them, though no page reads those two yet.
    struct Environment {
        DockRegistry& registry;
        AccessibilityPermissionMonitor& accessibilityMonitor;
        PermissionMonitor& screenCaptureMonitor;
        ScreenRecordingPermissionMonitor& screenRecordingMonitor;
        AppIconOverrideStore& iconOverrides;
        DockSafetyNoticeCenter& safetyNotices;
        Scheduler& loop;
        LocalKeyEventMonitors& keyMonitors;
        HttpClient& http;
        const BundleInfo& bundle;
        LoginItems& loginItems;
        UserDefaults& defaults;
        NotificationCenter& notifications;
        Workspace& workspace;
        RurudeDezeManager& snapManager;
        Dialogs& dialogs;
    };

    // No page only while a section's page is being replaced.
    using Page =
        std::variant<std::monostate, std::unique_ptr<GeneralSettingsView>, std::unique_ptr<DocksSettingsView>,
                     std::unique_ptr<PresetsSettingsView>, std::unique_ptr<HotkeysSettingsView>,
                     std::unique_ptr<RurudeDezeSettingsView>, std::unique_ptr<UpdatesSettingsView>>;

    SettingsView(Environment environment, Section initialSection);
    SettingsView(const SettingsView&) = delete;
    SettingsView& operator=(const SettingsView&) = delete;

    const Environment& environment() const { return environment_; }
    SettingsSidebar& sidebar() { return sidebar_; }
    Section selection() const { return *sidebar_.selection; }
    Page& page() { return page_; }
    // Called after the page was replaced by the page of a newly selected section.
    [[nodiscard]] Cancellable observePage(std::function<void()> handler) {
        return pageChanged_.add(std::move(handler));
    }

private:
    void showPage(Section section);

    Environment environment_;
    SettingsSidebar sidebar_;
    Page page_;
    SubscriberList<> pageChanged_;
    Cancellable selectionSubscription_;
};

} // namespace korvane
