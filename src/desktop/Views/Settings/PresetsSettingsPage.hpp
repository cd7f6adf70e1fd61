#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/Settings/PresetsSettingsView.hpp"

#include <QPointer>
#include <QWidget>
#include <optional>

class QListWidget;
class QToolButton;
class QVBoxLayout;

namespace korvane {

// The Presets page: the list of presets with add and remove buttons beside the editor of the
// selected one (or the placeholder).
class PresetsSettingsPage : public QWidget {
public:
    PresetsSettingsPage(PresetsSettingsView& model, DockRegistry& registry);

private:
    void refresh();

    PresetsSettingsView& model_;
    DockRegistry& registry_;
    QListWidget* list_;
    QToolButton* remove_;
    QVBoxLayout* detail_;
    QPointer<QWidget> detailBody_;
    // What the detail shows: the editor of this preset, or (none) the placeholder; unset at first.
    std::optional<std::optional<Uuid>> shown_;
    Cancellable subscription_;
};

} // namespace korvane
