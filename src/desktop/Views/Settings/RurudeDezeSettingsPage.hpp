#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/Settings/RurudeDezeSettingsView.hpp"

#include <QWidget>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace korvane {

class SymbolLabel;

// The Window Snap page of the settings window: draws its core view (the saved layouts on the left
// with delete and restore, the capture form and the last restore's summary on the right) and
// forwards every edit and click to it.
class RurudeDezeSettingsPage final : public QWidget {
public:
    explicit RurudeDezeSettingsPage(RurudeDezeSettingsView& view, QWidget* parent = nullptr);
    ~RurudeDezeSettingsPage() override;

    RurudeDezeSettingsView& view() { return view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The list of layouts beside the capture form and the last restore.
    void mainContent();
    void refresh();
    void refreshList();
    // Makes the row of the selected layout the list's current one.
    void selectShownRow();

    RurudeDezeSettingsView& view_;
    QListWidget* list_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QLabel* captureNotice_ = nullptr;
    QGroupBox* lastRestore_ = nullptr;
    SymbolLabel* restoredLine_ = nullptr;
    SymbolLabel* skippedLine_ = nullptr;
    SymbolLabel* failedLine_ = nullptr;
    // The rows the list holds, as the view gave them.
    std::vector<RurudeDezeSettingsView::Row> shownRows_;
    bool refreshing_ = false;
    Cancellable subscription_;
};

} // namespace korvane
