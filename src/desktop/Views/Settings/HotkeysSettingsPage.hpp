#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/Settings/HotkeysSettingsView.hpp"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace korvane {

// The Hotkeys page: a read-only list of the presets' shortcuts that follows the registry.
class HotkeysSettingsPage : public QWidget {
public:
    HotkeysSettingsPage(const HotkeysSettingsView& model, DockRegistry& registry);

private:
    void rebuild();

    const HotkeysSettingsView& model_;
    QVBoxLayout* list_;
    QPointer<QWidget> body_;
    Cancellable presets_;
};

} // namespace korvane
