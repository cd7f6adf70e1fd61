#pragma once

#include "Foundation/Cancellable.hpp"
#include "Platform/Workspace.hpp"
#include "Views/Settings/UpdatesSettingsView.hpp"

#include <QPointer>
#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace korvane {

// The Updates page: the installed version, the check's status line, a newer release's notes and
// download link, and "Check Again".
class UpdatesSettingsPage : public QWidget {
public:
    UpdatesSettingsPage(UpdatesSettingsView& model, Workspace& workspace);

private:
    void rebuild();

    UpdatesSettingsView& model_;
    Workspace& workspace_;
    QVBoxLayout* section_;
    QPointer<QWidget> body_;
    std::vector<Cancellable> subscriptions_;
};

} // namespace korvane
