#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/SettingsView.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace korvane {

// The settings window: the sidebar of sections beside the page of the selected one. Each page
// widget draws its core page and forwards edits to it; a new section gets a new page widget.
class SettingsWindow : public QWidget {
public:
    explicit SettingsWindow(std::shared_ptr<SettingsView> view);
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;
    // The page's widgets go before the models they draw.
    ~SettingsWindow() override;

    SettingsView& view() const { return *view_; }
    // The page on show, for tests and screenshots.
    QWidget* page() const { return page_; }

private:
    void showPage();

    std::shared_ptr<SettingsView> view_;
    QVBoxLayout* detail_;
    QPointer<QWidget> page_;
    Cancellable pageSubscription_;
};

} // namespace korvane
