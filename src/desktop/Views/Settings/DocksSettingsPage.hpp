#pragma once

#include "Foundation/Cancellable.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Views/Settings/DocksSettingsView.hpp"

#include <QPointer>
#include <QWidget>
#include <optional>

class QComboBox;
class QToolButton;
class QVBoxLayout;

namespace korvane {

// The Docks page: the dock picker with add and remove buttons above the editor of the chosen dock
// (or the placeholder).
class DocksSettingsPage : public QWidget {
public:
    DocksSettingsPage(DocksSettingsView& model, const ScreenMonitor& screens);

private:
    void refresh();
    // The dock picker with the add and remove buttons.
    QWidget* dockSelector();
    // Shows the editor of the selected dock, or the placeholder.
    void editorPane();

    DocksSettingsView& model_;
    const ScreenMonitor& screens_;
    QComboBox* picker_;
    QToolButton* remove_;
    QVBoxLayout* pane_;
    QPointer<QWidget> paneBody_;
    // What the pane shows: the editor of this dock, or (none) the placeholder; unset at first.
    std::optional<std::optional<Uuid>> shown_;
    std::optional<EmptySelectionPlaceholder> shownPlaceholder_;
    Cancellable subscription_;
};

} // namespace korvane
