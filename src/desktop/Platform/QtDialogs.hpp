#pragma once

#include "Platform/Dialogs.hpp"

#include <QString>
#include <QStringList>

class QDialog;
class QFileDialog;

namespace korvane {

// Dialogs of the Qt host: a modal file dialog for open panels, a modal dialog with one line edit
// for text-field alerts, a window of its own for each message alert, and the desktop's bell.
// Needs the QApplication.
class QtDialogs : public Dialogs {
public:
    std::optional<std::vector<Url>> runOpenPanel(const OpenPanelRequest& request) override;
    std::optional<std::string> runTextFieldAlert(const TextFieldAlert& alert) override;
    void showAlert(const MessageAlert& alert) override;
    void beep() override;

    // The file dialog set up as the request asks; the caller runs it. Applications are desktop
    // entries; the applications folder is the system's folder of them.
    static void configure(QFileDialog& dialog, const OpenPanelRequest& request);
    // The alert's dialog; it accepts on the first button and rejects on any other. Its line edit is
    // named "field".
    static QDialog* makeAlert(const TextFieldAlert& alert);
    // The message alert's dialog, not yet shown: a warning icon, the texts as plain text, and "OK",
    // which closes it.
    static QDialog* makeMessageAlert(const MessageAlert& alert);
    static QStringList nameFilters(const std::vector<ChoosableFileType>& types);
    static QString applicationsFolder();
};

} // namespace korvane
