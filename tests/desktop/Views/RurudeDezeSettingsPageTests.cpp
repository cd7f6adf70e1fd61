/*
 * Works the Window Snap settings page through its real widgets and checks both what they show and
 * what the registry holds afterwards. The fixture joins one registry, one manager and one view,
 * and the page is built on that view, so a click travels from widget to view to registry and comes
 * back as changed widgets. Tests find widgets by type or by text, send them input and read the
 * result. Some effects come later than the input, so the event loop is turned before those are
 * checked.
 */
#include "EventLoopWait.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Screenshots.hpp"
#include "Services/RurudeDezeManager.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Views/Settings/RurudeDezeSettingsPage.hpp"
#include "Views/ShellViewsHarness.hpp"
#include "Views/TextStyleFont.hpp"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::waitUntil;

// The Window Snap page offscreen, over a registry in a temporary folder. Without an X server
// nothing is trusted, so captures come out empty and restores skip every entry.
class RurudeDezeSettingsPageTest : public ::testing::Test {
protected:
    // The registry is loaded before the view is built over it, and the page comes last because it
    // takes the view. The page is shown here because the tests check visibility, focus and
    // scrolling.
    RurudeDezeSettingsPageTest() {
        registry.loadFromDisk();
        view = std::make_unique<RurudeDezeSettingsView>(registry, manager, monitor,
                                                        platform.notificationCenter(), platform.scheduler());
        page = std::make_unique<RurudeDezeSettingsPage>(*view);
        page->resize(720, 500);
        page->show();
    }
    // Returns the first widget of class W whose whole text matches, or null without failing the
    // test. W needs a text() method, which rules out QGroupBox.
    template <class W> W* find(const QString& text) const {
        for (W* widget : page->findChildren<W*>()) {
            if (widget->text() == text) {
                return widget;
            }
        }
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse. The folder and platform come
    // before the services that use them, and the page goes before the view it was built on.
    QTemporaryDir data;
    DesktopPlatform platform;
    ScreenMonitor screens{platform.screens(), platform.notificationCenter()};
    DockRegistry registry{screens, data.path().toStdString(), platform.scheduler(),
                          platform.userDefaults().standard()};
    AccessibilityPermissionMonitor monitor{platform.accessibility(), platform.workspace(),
                                           platform.notificationCenter(), platform.scheduler()};
    RurudeDezeManager manager{registry, monitor, RurudeDezeManager::Facilities::of(platform)};
    std::unique_ptr<RurudeDezeSettingsView> view;
    std::unique_ptr<RurudeDezeSettingsPage> page;
};

TEST_F(RurudeDezeSettingsPageTest, typingCapturingSelectingAndRestoringDriveTheView) {
    QLineEdit* name = page->findChild<QLineEdit*>();
    QPushButton* capture = find<QPushButton>("Capture Now");
    QPushButton* restore = find<QPushButton>("Restore");
    QListWidget* list = page->findChild<QListWidget*>();
    ASSERT_NE(name, nullptr);
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(name->placeholderText(), "Layout name");
    EXPECT_FALSE(capture->isEnabled());
    EXPECT_FALSE(restore->isEnabled());

    name->setText("  Desk ");
    // setText() does not emit textEdited, which Qt keeps for edits by the user, so the test emits
    // it by hand to pass for typing.
    emit name->textEdited(name->text());
    EXPECT_TRUE(capture->isEnabled());
    capture->click();
    // A capture clears the field and stores the trimmed name, so "  Desk " is saved as "Desk". A
    // layout is stored even when no window was found, with the notice beside it.
    EXPECT_EQ(name->text(), "");
    ASSERT_NE(find<QLabel>("No normal app windows were found to capture."), nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(registry.windowLayouts->front().name, "Desk");

    list->setCurrentRow(0);
    EXPECT_TRUE(restore->isEnabled());
    restore->click();
    // The result need not be there when click() returns, so the loop is turned until the view
    // holds one.
    ASSERT_TRUE(waitUntil([&] { return page->view().restoreResult().has_value(); }));
    QGroupBox* lastRestore = nullptr;
    for (auto* box : page->findChildren<QGroupBox*>()) {
        if (box->title() == "Last Restore") {
            lastRestore = box;
        }
    }
    ASSERT_NE(lastRestore, nullptr);
    EXPECT_TRUE(lastRestore->isVisible());

    const QImage shot = page->grab().toImage();
    test::keepScreenshot(shot, "window-snap-page.png");
    // The list column and the form both drew something other than the window's background.
    const QColor background = shot.pixelColor(shot.width() - 3, shot.height() - 3);
    int differing = 0;
    for (int y = 0; y < shot.height(); y += 4) {
        differing += shot.pixelColor(100, y) != background ? 1 : 0;
    }
    EXPECT_GT(differing, 3);

    // The first tool button found deletes the only layout. Its selection goes with it, so Restore
    // is disabled again.
    page->findChildren<QToolButton*>().front()->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(restore->isEnabled());
}

TEST_F(RurudeDezeSettingsPageTest, theCaptureNoticeIsInTheCaptionFontAndTheSecondaryStyle) {
    QLineEdit* name = page->findChild<QLineEdit*>();
    name->setText("Desk");
    emit name->textEdited(name->text());
    find<QPushButton>("Capture Now")->click();
    QLabel* notice = find<QLabel>("No normal app windows were found to capture.");
    ASSERT_NE(notice, nullptr);
    // This is the application's font for such a label, not the one the page gave it, so the
    // caption size can be worked out from it and compared.
    const QFont body = QApplication::font(notice);
    EXPECT_DOUBLE_EQ(notice->font().pointSizeF(), textStyleFont(TextStyle::caption, body).pointSizeF());
    EXPECT_LT(notice->font().pointSizeF(), body.pointSizeF());
    EXPECT_EQ(notice->palette().color(notice->foregroundRole()), secondaryLabelColor(page->palette()));
    test::keepScreenshot(page->grab().toImage(), "window-snap-capture-notice-light.png");
    // The palette is switched before the second page is built, so that page is made under the dark
    // colours. It uses the same view, in the state the capture left it.
    const test::ScopedPalette dark(true);
    RurudeDezeSettingsPage darkPage(*view);
    darkPage.resize(page->size());
    darkPage.show();
    test::keepScreenshot(darkPage.grab().toImage(), "window-snap-capture-notice-dark.png");
}

TEST_F(RurudeDezeSettingsPageTest, typingANameAndLayoutsAddedElsewhereKeepTheListsScrollAndSelection) {
    for (int i = 0; i < 30; ++i) {
        // The page already exists, so these rows appear only if it follows changes in the
        // registry.
        registry.addWindowLayout(WindowLayout("Layout " + std::to_string(i + 1)));
    }
    QListWidget* list = page->findChild<QListWidget*>();
    QLineEdit* name = page->findChild<QLineEdit*>();
    ASSERT_EQ(list->count(), 30);
    QCoreApplication::processEvents();
    QScrollBar* scroll = list->verticalScrollBar();
    // A row's text is a label inside an item widget, so its colour has to be read from that label
    // and not from the list item.
    const auto rowText = [&](int row) { return list->itemWidget(list->item(row))->findChild<QLabel*>(); };
    name->setFocus();

    // Scrolled to the bottom with nothing selected, then with a row selected far above.
    for (const int selected : {-1, 5}) {
        SCOPED_TRACE(selected);
        if (selected >= 0) {
            // Choosing row 4 before row 5 makes row 4 lose the selection, so the check below also
            // proves that a row gets its normal colour back.
            list->setCurrentRow(selected - 1);
        }
        list->setCurrentRow(selected);
        ASSERT_EQ(view->selectedLayoutID().has_value(), selected >= 0);
        if (selected >= 0) {
            // Only the selected row draws in the selection's text colour.
            EXPECT_EQ(rowText(selected)->foregroundRole(), QPalette::HighlightedText);
            EXPECT_NE(rowText(selected - 1)->foregroundRole(), QPalette::HighlightedText);
        }
        scroll->setValue(scroll->maximum());
        const int bottom = scroll->value();
        ASSERT_GT(bottom, 0) << "thirty rows overflow the list";
        // The widget's address is kept: finding the same pointer after the key press shows that
        // the rows were not rebuilt.
        QWidget* firstRow = list->itemWidget(list->item(0));
        // A key event passes through the field's own input handling, so no signal is emitted by
        // hand. One "d" per pass gives "dd" after the loop.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
        QApplication::sendEvent(name, &press);
        QCoreApplication::processEvents();
        EXPECT_EQ(scroll->value(), bottom);
        EXPECT_EQ(list->currentRow(), selected);
        EXPECT_EQ(list->itemWidget(list->item(0)), firstRow) << "the rows were made again";
    }
    EXPECT_EQ(view->layoutName(), "dd");

    // A layout captured elsewhere adds its row; the list stays where it was.
    const int bottom = scroll->value();
    // One more row raises the scroll bar's maximum, so the position is compared with the value
    // read before and not with the new maximum.
    registry.addWindowLayout(WindowLayout("From elsewhere"));
    QCoreApplication::processEvents();
    ASSERT_EQ(list->count(), 31);
    EXPECT_EQ(scroll->value(), bottom);
    EXPECT_EQ(list->currentRow(), 5);
    EXPECT_EQ(rowText(5)->foregroundRole(), QPalette::HighlightedText);
    test::keepScreenshot(page->grab().toImage(), "window-snap-long-list.png");
}

} // namespace
} // namespace korvane
