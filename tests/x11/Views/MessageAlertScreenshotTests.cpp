#include "EventLoopWait.hpp"
#include "Platform/GenericIcons.hpp"
#include "Platform/QtDialogs.hpp"
#include "Screenshots.hpp"
#include "X11Test.hpp"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

namespace korvane {
namespace {

class MessageAlertScreenshotTest : public test::X11Test {
protected:
    QTemporaryDir folder_;
};

// The alert's window among the top-level widgets, once there is one.
QDialog* shownAlert() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

TEST_F(MessageAlertScreenshotTest, anAlertShowsOnScreenWithoutBlockingAndOkClosesIt) {
    QtDialogs dialogs;
    // Names from records and files are shown as written, never read as markup.
    dialogs.showAlert({"Changes to the dock “<b>Work</b>” could not be saved",
                       "Its file could not be written: No space left on device. Your changes stay in effect "
                       "while Korvane runs, and every later change tries to save them again; if none "
                       "succeeds, they are lost when Korvane quits."});
    // showAlert returned: the alert waits for the user on its own.
    QPointer<QDialog> alert;
    ASSERT_TRUE(test::waitUntil([&] {
        alert = shownAlert();
        return alert != nullptr && alert->windowHandle() != nullptr && alert->windowHandle()->isExposed();
    }));
    EXPECT_FALSE(alert->isModal());
    const auto labels = alert->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3); // the icon and the two texts
    // Korvane's own warning, which reads no icon theme.
    const QImage warning = labels[0]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(warning.isNull());
    EXPECT_EQ(warning, GenericIcons::warning(warning.width()).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels[1]->text(), "Changes to the dock “<b>Work</b>” could not be saved");
    EXPECT_TRUE(labels[2]->wordWrap());

    // Drawn on later turns of the loop: the light face first, then the text on it. The client area,
    // not the frame: Qt may take the frame's margins from the window before the window manager has
    // given it its size (under load, a 1x1 window), and keep them.
    const QRect area = alert->geometry();
    const auto faceLit = [&](const QImage& image) {
        return test::litPixels(image, area) > area.width() * area.height() / 2;
    };
    const auto textDrawn = [&](const QImage& image) {
        return area.width() * area.height() - test::litPixels(image, area) > area.width();
    };
    const QImage shot =
        test::screenshotOfScreenShowing(folder_.path(), "message-alert.png", [&](const QImage& image) {
            return faceLit(image) && textDrawn(image);
        });
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(faceLit(shot)) << "the alert's face is drawn";
    EXPECT_TRUE(textDrawn(shot)) << "its text is drawn";

    auto* ok = alert->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_TRUE(test::waitUntil([&] { return alert.isNull() || !alert->isVisible(); }));
    // Freed on return to the loop that was running at the click: here, none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alert.isNull()) << "closing the alert frees it";
}

} // namespace
} // namespace korvane
