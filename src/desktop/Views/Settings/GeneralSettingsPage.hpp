#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/Settings/GeneralSettingsView.hpp"

#include <QWidget>

class QCheckBox;

namespace korvane {

// The General page: the startup and system-Dock switches and the About block, all read from and
// forwarded to the page's model.
class GeneralSettingsPage : public QWidget {
public:
    explicit GeneralSettingsPage(GeneralSettingsView& model);

private:
    GeneralSettingsView& model_;
    QCheckBox* launchAtLogin_;
    Cancellable launchSubscription_;
};

} // namespace korvane
