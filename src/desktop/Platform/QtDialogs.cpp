/*
 * Turns the host's dialog requests into Qt widgets, with building kept apart from running. Open
 * panels and text-field alerts block in exec() and report anything but acceptance as nullopt; a
 * message alert is only shown, and the call returns at once. The make functions return a
 * parentless dialog that their caller must free: runTextFieldAlert() holds it in a unique_ptr,
 * showAlert() lets Qt delete it on closing.
 */
#include "Platform/QtDialogs.hpp"

#include "Platform/GenericIcons.hpp"
#include "Views/LiteralText.hpp"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace korvane {
namespace {

QString patterns(ChoosableFileType type) {
    switch (type) {
    case ChoosableFileType::application:
        return "*.desktop";
    case ChoosableFileType::pngImage:
        return "*.png";
    case ChoosableFileType::jpegImage:
        return "*.jpg *.jpeg";
    case ChoosableFileType::tiffImage:
        return "*.tif *.tiff";
    case ChoosableFileType::icnsImage:
        return "*.icns";
    }
    return {};
}

} // namespace

// Gathers the types into at most two filters, applications first whatever order they came in:
// {png, application, jpeg} gives "Applications (*.desktop)" and "Images (*.png *.jpg *.jpeg)".
QStringList QtDialogs::nameFilters(const std::vector<ChoosableFileType>& types) {
    QStringList applications;
    QStringList images;
    for (const auto type : types) {
        (type == ChoosableFileType::application ? applications : images) << patterns(type);
    }
    QStringList filters;
    if (!applications.isEmpty()) {
        filters << "Applications (" + applications.join(' ') + ")";
    }
    if (!images.isEmpty()) {
        filters << "Images (" + images.join(' ') + ")";
    }
    return filters;
}

QString QtDialogs::applicationsFolder() {
    // The user's own folder comes first and is often empty; the installed applications are in
    // the system folders after it.
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // Only existence is tested, so the last listed folder that exists wins even when it holds no
    // entries.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (QDir(*it).exists()) {
            return *it;
        }
    }
    return QDir::homePath();
}

void QtDialogs::configure(QFileDialog& dialog, const OpenPanelRequest& request) {
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Directory mode serves only requests that exclude files; one that allows both is served as a
    // file choice, and the multiple-selection flag counts only there.
    if (request.canChooseDirectories && !request.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                           : QFileDialog::ExistingFile);
    }
    const QStringList filters = nameFilters(request.allowedTypes);
    // Without types the dialog keeps its own filter, which hides no files.
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (request.startFolder == OpenPanelRequest::StartFolder::applications) {
        dialog.setDirectory(applicationsFolder());
    }
}

std::optional<std::vector<Url>> QtDialogs::runOpenPanel(const OpenPanelRequest& request) {
    QFileDialog dialog;
    configure(dialog, request);
    // exec() runs a nested event loop, so timers and posted work go on running while this call
    // waits.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    std::vector<Url> urls;
    for (const auto& file : dialog.selectedFiles()) {
        urls.push_back(Url::fileUrl(file.toStdString(), QFileInfo(file).isDir()));
    }
    return urls;
}

QDialog* QtDialogs::makeAlert(const TextFieldAlert& alert) {
    auto* dialog = new QDialog();
    dialog->setWindowTitle(QString::fromStdString(alert.messageText));
    auto* layout = new QVBoxLayout(dialog);
    auto* message = new QLabel(QString::fromStdString(alert.messageText), dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto* field = new QLineEdit(QString::fromStdString(alert.fieldText), dialog);
    // runTextFieldAlert() finds the field by this name, so the two must change together.
    field->setObjectName("field");
    field->setFixedSize(static_cast<int>(alert.fieldWidth), static_cast<int>(alert.fieldHeight));
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    // With three buttons, index 0 accepts and is the default, while 1 and 2 both reject and look
    // the same to the caller. Where each appears follows the desktop's layout for its role, not
    // this order alone.
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const bool first = i == 0;
        QPushButton* button =
            buttons->addButton(literalText(alert.buttons[i]),
                               first ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole);
        button->setDefault(first);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

std::optional<std::string> QtDialogs::runTextFieldAlert(const TextFieldAlert& alert) {
    // Frees the dialog and its child widgets on both return paths; the text is copied out before
    // that.
    const std::unique_ptr<QDialog> dialog(makeAlert(alert));
    if (dialog->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog->findChild<QLineEdit*>("field")->text().toStdString();
}

QDialog* QtDialogs::makeMessageAlert(const MessageAlert& alert) {
    auto* dialog = new QDialog();
    dialog->setWindowTitle(QString::fromStdString(alert.messageText));
    auto* layout = new QGridLayout(dialog);
    auto* icon = new QLabel(dialog);
    const int iconSize = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
    // Korvane's own: the style's would be read from the icon theme through Qt's loader.
    const qreal ratio = dialog->devicePixelRatio();
    // Asked for in device pixels, then tagged with the ratio so that it keeps its logical size: 48
    // at a ratio of 1.5 makes a 72-pixel image that still takes up 48.
    QImage warning = GenericIcons::warning(qRound(iconSize * ratio));
    warning.setDevicePixelRatio(ratio);
    icon->setPixmap(QPixmap::fromImage(std::move(warning)));
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    const auto addText = [&](const std::string& text, int row, bool bold) {
        auto* label = new QLabel(QString::fromStdString(text), dialog);
        // The label's default guesses the format, and a text with tags in it could be drawn as
        // markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // As wide as a message box lets its text grow, so a long text wraps into a few lines.
        label->setMinimumWidth(360);
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        layout->addWidget(label, row, 1);
    };
    addText(alert.messageText, 0, true);
    addText(alert.informativeText, 1, false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 2);
    return dialog;
}

void QtDialogs::showAlert(const MessageAlert& alert) {
    QDialog* dialog = makeMessageAlert(alert);
    // Nothing else holds the dialog, so this attribute is what frees it, also when OK or Escape
    // ends it. Each call opens a window of its own.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void QtDialogs::beep() {
    QApplication::beep();
}

} // namespace korvane
