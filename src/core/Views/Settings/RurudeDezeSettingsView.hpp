#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Scheduler.hpp"
#include "Foundation/SubscriberList.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/RurudeDezeManager.hpp"
#include "Views/SystemColor.hpp"
#include "Views/TextStyle.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The Window Snap page: the saved window layouts with a bar to delete or restore the selected one,
// and a form that captures the current windows under a name and sums up the last restore. Its
// state starts afresh whenever the page is built.
class RurudeDezeSettingsView {
public:
    static constexpr std::string_view navigationTitle = "Window Snap";
    static constexpr double listWidth = 220;
    static constexpr std::string_view captureSectionTitle = "Capture Current Layout";
    static constexpr std::string_view namePlaceholder = "Layout name";
    static constexpr std::string_view captureButtonTitle = "Capture Now";
    static constexpr std::string_view restoreButtonTitle = "Restore";
    static constexpr std::string_view lastRestoreSectionTitle = "Last Restore";
    static constexpr std::string_view nothingCapturedNotice = "No normal app windows were found to capture.";
    // The notice is drawn in the caption font and the secondary style.
    static constexpr TextStyle captureNoticeStyle = TextStyle::caption;
    static constexpr const char* deleteSymbol = namedSymbol("trash");
    static constexpr const char* restoredSymbol = namedSymbol("checkmark.circle");
    static constexpr const char* skippedSymbol = namedSymbol("minus.circle");
    static constexpr const char* failedSymbol = namedSymbol("xmark.circle");
    // Deleting and a failed restore in red, a restore that worked in green.
    static constexpr SystemColor::Name destructiveColor = SystemColor::Name::red;
    static constexpr SystemColor::Name restoredColor = SystemColor::Name::green;

    struct Row {
        Uuid id;
        std::string name;
        // "3 windows · <date and time>".
        std::string caption;

        bool operator==(const Row&) const = default;
    };

    // The "Last Restore" lines that show, in order.
    struct RestoreSummary {
        std::string restored;
        std::optional<std::string> skipped;
        std::optional<std::string> failed;
    };

    RurudeDezeSettingsView(DockRegistry& registry, RurudeDezeManager& snapManager,
                           AccessibilityPermissionMonitor& accessibilityMonitor,
                           NotificationCenter& notifications, Scheduler& loop);
    RurudeDezeSettingsView(const RurudeDezeSettingsView&) = delete;
    RurudeDezeSettingsView& operator=(const RurudeDezeSettingsView&) = delete;

    // The page came on screen.
    void appear();

    std::vector<Row> rows() const;
    static std::string caption(const WindowLayout& layout);
    const std::optional<Uuid>& selectedLayoutID() const { return selectedLayoutID_; }
    void selectLayout(const std::optional<Uuid>& id);

    const std::string& layoutName() const { return layoutName_; }
    void setLayoutName(std::string name);
    bool isCapturing() const { return isCapturing_; }
    bool captureEnabled() const;
    bool deleteEnabled() const { return selectedLayoutID_.has_value(); }
    bool restoreEnabled() const { return selectedLayoutID_.has_value(); }
    const std::optional<std::string>& captureNotice() const { return captureNotice_; }
    const std::optional<WindowLayout::RestoreResult>& restoreResult() const { return restoreResult_; }
    std::optional<RestoreSummary> restoreSummary() const;

    void capture();
    void restoreSelected();
    void deleteSelected();

    // Called after every change of what the page shows: the layouts, the selection, the name typed,
    // a capture or a restore.
    [[nodiscard]] Cancellable observe(std::function<void()> handler) {
        return changed_.add(std::move(handler));
    }

private:
    void changed() const { changed_.notify(); }

    DockRegistry& registry_;
    RurudeDezeManager& snapManager_;
    AccessibilityPermissionMonitor& accessibilityMonitor_;
    bool isCapturing_ = false;
    std::string layoutName_;
    std::optional<Uuid> selectedLayoutID_;
    std::optional<WindowLayout::RestoreResult> restoreResult_;
    std::optional<std::string> captureNotice_;
    SubscriberList<> changed_;
    Cancellable layoutsSubscription_;
    Cancellable activation_;
    LifetimeToken<RurudeDezeSettingsView> lifetime_{this};
};

} // namespace korvane
