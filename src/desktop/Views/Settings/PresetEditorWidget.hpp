#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/Settings/PresetEditorView.hpp"

#include <QPointer>
#include <QWidget>
#include <vector>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace korvane {

class HotkeyRecorderWidget;

// The editor of one preset: identity, associated docks, the shortcut recorder and the focus-mode
// trigger, with "Apply". Every control edits the model's working copy.
class PresetEditorWidget : public QWidget {
public:
    PresetEditorWidget(PresetEditorView& editor, DockRegistry& registry);

private:
    void refresh();
    void rebuildDockToggles();

    PresetEditorView& editor_;
    QLineEdit* name_;
    QComboBox* icon_;
    QVBoxLayout* docks_;
    QPointer<QWidget> docksBody_;
    HotkeyRecorderWidget* recorder_;
    QLineEdit* focus_;
    std::vector<Cancellable> subscriptions_;
};

} // namespace korvane
