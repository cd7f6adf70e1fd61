#include "EventLoopWait.hpp"
#include "Platform/ApplicationPaletteScheme.hpp"
#include "Screenshots.hpp"
#include "Services/RurudeDezeManager.hpp"
#include "Views/FolderPopover.hpp"
#include "Views/Settings/HotkeysSettingsView.hpp"
#include "Views/Settings/RurudeDezeSettingsPage.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "Views/ShelfPopover.hpp"
#include "Views/ShellViewsHarness.hpp"
#include "Views/SymbolLabel.hpp"
#include "Views/SystemColor.hpp"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace korvane {
namespace {

using test::symbolNamed;
using test::withText;

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

Color color(const QColor& colour) {
    return {colour.redF(), colour.greenF(), colour.blueF(), 1};
}

// Where `part` of `widget` (all of it by default) lies in `image`, a grab of `root` in device pixels:
// under a scale factor the grab has more pixels than the widgets have points.
QRect frameIn(const QWidget& widget, const QWidget& root, const QImage& image, QRect part = {}) {
    if (part.isNull()) {
        part = widget.rect();
    }
    const double scale = image.devicePixelRatio();
    const QRect frame(widget.mapTo(&root, part.topLeft()) * scale, part.size() * scale);
    return frame & image.rect();
}

// The colour most pixels of `region` have: what the element is drawn on.
QColor commonestColour(const QImage& image, const QRect& region) {
    std::map<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first);
}

// The pixel of `region` that stands out most from `background`: the full colour of a stroke.
QColor strongestInk(const QImage& image, const QRect& region, const QColor& background) {
    QColor strongest = background;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (distance(image.pixelColor(x, y), background) > distance(strongest, background)) {
                strongest = image.pixelColor(x, y);
            }
        }
    }
    return strongest;
}

// The contrast of what `widget` draws with the most ink over what it is drawn on, as `root` shows it;
// within `part` of the widget only where given.
double pixelContrast(QWidget& root, const QWidget& widget, const QRect& part = {}) {
    const QImage image = root.grab().toImage();
    const QRect frame = frameIn(widget, root, image, part);
    const QColor background = commonestColour(image, frame);
    return Color::contrastRatio(color(strongestInk(image, frame, background)), color(background));
}

void settle() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Presses the onboarding's primary button and waits until the new page has faded in.
void turnPage(QWidget& window, const char* button = "OnboardingNext") {
    window.findChild<QPushButton*>(QString::fromUtf8(button))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto parts = window.findChildren<QWidget*>();
        return std::none_of(parts.begin(), parts.end(),
                            [](const QWidget* part) { return part->graphicsEffect() != nullptr; });
    }));
    settle();
}

// The desktop in the light or the dark palette korvane itself sets, with the symbol theme it
// chooses where the desktop names none.
class ReadableColoursTest : public ::testing::TestWithParam<ColorScheme> {
protected:
    ReadableColoursTest()
        : previous_(QApplication::palette())
        , searchPaths_(QIcon::themeSearchPaths())
        , theme_(QIcon::themeName()) {
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        QApplication::setPalette(
            ApplicationPaletteScheme::palette(scheme(), QApplication::style()->standardPalette()));
    }
    ~ReadableColoursTest() override {
        QApplication::setPalette(previous_);
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setThemeName(theme_);
    }

    ColorScheme scheme() const { return GetParam(); }
    QString shot(const char* name) const {
        return QStringLiteral("%1-%2.png")
            .arg(QString::fromUtf8(name), scheme() == ColorScheme::dark ? "dark" : "light");
    }

    // An element, the least contrast it must keep on what it is drawn over, and whether its
    // colour is read from its palette or from its pixels: a filled symbol on a button has no
    // palette colour of its own, and secondary text must read as drawn, where its small glyphs
    // cover no pixel whole.
    enum class Ink { palette, pixels };
    struct Element {
        const char* name;
        QWidget* root;
        QWidget* widget;
        double minimum;
        Ink ink = Ink::palette;
    };
    void measure(const std::vector<Element>& elements) {
        for (const Element& element : elements) {
            SCOPED_TRACE(element.name);
            ASSERT_NE(element.widget, nullptr);
            ASSERT_TRUE(element.widget->isVisible());
            if (element.ink == Ink::palette) {
                const QImage image = element.root->grab().toImage();
                const Color background =
                    color(commonestColour(image, frameIn(*element.widget, *element.root, image)));
                const QColor shown = element.widget->palette().color(element.widget->foregroundRole());
                const Color ink{shown.redF(), shown.greenF(), shown.blueF(), shown.alphaF()};
                EXPECT_GE(Color::contrastRatio(ink, background), element.minimum)
                    << shown.name(QColor::HexArgb).toStdString() << " on " << background.hexString();
            } else {
                // Within a fiftieth: the pixels hold the colour to a 255th of each component.
                EXPECT_GE(pixelContrast(*element.root, *element.widget), element.minimum * 0.98);
            }
        }
    }

    test::ShellViewsHarness shell;

private:
    QPalette previous_;
    QStringList searchPaths_;
    QString theme_;
};

INSTANTIATE_TEST_SUITE_P(LightAndDark, ReadableColoursTest,
                         ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto& info) { return info.param == ColorScheme::dark ? "dark" : "light"; });

TEST_P(ReadableColoursTest, textAndSymbolsReadOnWhatTheyAreDrawnOverInEitherScheme) {
    const double text = SystemColor::minimumTextContrast;
    const double symbol = SystemColor::minimumSymbolContrast;
    const double secondary = SystemColor::minimumSecondaryTextContrast(scheme());
    const double tertiary = SystemColor::minimumSecondaryContrast(scheme());

    // Window Snap after restoring a layout whose one window's application is not running.
    RurudeDezeManager manager{shell.registry, shell.accessibility,
                              RurudeDezeManager::Facilities::of(shell.platform)};
    RurudeDezeSettingsView snapView{shell.registry, manager, shell.accessibility,
                                    shell.platform.notificationCenter(), shell.platform.scheduler()};
    shell.registry.addWindowLayout(
        WindowLayout("Desk", {WindowLayout::WindowEntry(7, "org.example.Absent", 4242, "Notes",
                                                        Rect(0, 0, 400, 300), "unknown")}));
    RurudeDezeSettingsPage snap{snapView};
    snap.resize(720, 500);
    snap.show();
    snap.findChild<QListWidget*>()->setCurrentRow(0);
    withText<QPushButton>(snap, QStringLiteral("Restore"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return snapView.restoreResult().has_value(); }));
    settle();
    // And after a capture, which finds no window here: its notice is in the caption style.
    snapView.setLayoutName("Desk 2");
    withText<QPushButton>(snap, QStringLiteral("Capture Now"))->click();
    settle();
    test::keepScreenshot(snap.grab().toImage(), shot("readable-window-snap"));

    // The tray popover with one dock.
    shell.registry.addDock(DockConfiguration({.name = "Work"}));
    const auto popover = shell.popover();
    popover->show();
    settle();
    test::keepScreenshot(popover->grab().toImage(), shot("readable-tray-popover"));

    measure({
        {"restored line", &snap, symbolNamed(snap, RurudeDezeSettingsView::restoredSymbol), text},
        {"skipped line", &snap, symbolNamed(snap, RurudeDezeSettingsView::skippedSymbol), secondary},
        {"delete symbol", &snap, snap.findChild<QToolButton*>(), symbol, Ink::pixels},
        {"capture notice", &snap,
         withText<QLabel>(snap, QString::fromUtf8(RurudeDezeSettingsView::nothingCapturedNotice)), secondary,
         Ink::pixels},
        {"popover caption", popover.get(), withText<QLabel>(*popover, QStringLiteral("DOCKS")), secondary,
         Ink::pixels},
        {"popover orientation symbol", popover.get(), symbolNamed(*popover, "rectangle.split.3x1"),
         secondary},
        // Drawn at the fraction of the secondary colour that quiets it on purpose: as readable as the
        // reference appearance's secondary label at that opacity.
        {"popover remove symbol", popover.get(),
         popover->findChild<QPushButton*>(QStringLiteral("MenuBarRemoveDock")),
         SystemColor::minimumSecondaryContrast(scheme(), MenuBarView::removeDockOpacity), Ink::pixels},
    });
    // Shown after the popover, which closes once another window is active.
    popover->close();

    const auto onboarding = shell.onboarding();
    onboarding->show();
    settle();
    test::keepScreenshot(onboarding->grab().toImage(), shot("readable-onboarding-welcome"));

    measure({
        {"onboarding body", onboarding.get(),
         withText<QLabel>(*onboarding,
                          QString::fromStdString(OnboardingView::page(OnboardingView::Step::welcome).body)),
         secondary, Ink::pixels},
        {"onboarding note", onboarding.get(),
         withText<QLabel>(*onboarding, QString::fromUtf8(WelcomeStep::welcomeNote)), tertiary},
        {"onboarding footer", onboarding.get(),
         withText<QLabel>(*onboarding, QString::fromUtf8(WelcomeStep::welcomeFooter)), tertiary},
        {"onboarding pill label", onboarding.get(),
         withText<QLabel>(*onboarding, QString::fromUtf8(WelcomeStep::featurePills.front().label)), secondary,
         Ink::pixels},
    });

    // The settings window: the Docks page's and the Presets page's "−" with a row chosen, a preset's
    // shortcut recorder without a shortcut and the Hotkeys page's notes; a stack's popover with no
    // children.
    QTemporaryDir settingsData;
    test::SettingsWindowHarness settings(shell.platform, settingsData.path().toStdString());
    settings.registry.addDock(DockConfiguration({.name = "Work"}));
    settings.registry.addPreset(DockPreset({.name = "Coding"}));
    const auto window = settings.open(SettingsView::Section::docks);
    window->show();
    // Shown with no dock chosen: its colours are worked out while the "−" is disabled.
    settle();
    window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
    settle();
    test::keepScreenshot(window->grab().toImage(), shot("readable-settings-docks"));
    measure({{"docks page remove", window.get(),
              window->findChild<QToolButton*>(QStringLiteral("DockRemove")), symbol, Ink::pixels}});
    // The enabled "−" is as strong as the "+" beside it, and a disabled one stays visibly fainter.
    // Measured on the symbols alone, which the buttons centre: the frame of a raised button is no
    // fainter when disabled.
    const auto symbolContrast = [&](const QToolButton& button) {
        QRect symbolArea(QPoint(0, 0), button.iconSize());
        symbolArea.moveCenter(button.rect().center());
        return pixelContrast(*window, button, symbolArea);
    };
    const auto expectFainterDisabled = [&](const char* name, const char* beside) {
        SCOPED_TRACE(name);
        auto* button = window->findChild<QToolButton*>(QString::fromUtf8(name));
        ASSERT_TRUE(button != nullptr && button->isEnabled());
        const double enabled = symbolContrast(*button);
        const double plus = symbolContrast(*window->findChild<QToolButton*>(QString::fromUtf8(beside)));
        EXPECT_GE(enabled, symbol * 0.98) << "the enabled symbol itself";
        EXPECT_GE(enabled, plus * 0.8) << "the \"+\" beside it";
        button->setEnabled(false);
        settle();
        const double disabled = symbolContrast(*button);
        button->setEnabled(true);
        EXPECT_LT(disabled, enabled - 1) << enabled << " enabled";
        EXPECT_GT(disabled, 1.2) << "the disabled symbol still shows";
    };
    expectFainterDisabled("DockRemove", "DockAdd");

    test::SettingsWindowHarness::selectSection(*window, QStringLiteral("Presets"));
    settle();
    window->findChild<QListWidget*>(QStringLiteral("PresetList"))->setCurrentRow(0);
    settle();
    test::keepScreenshot(window->grab().toImage(), shot("readable-settings-presets"));
    measure({
        {"presets page remove", window.get(), window->findChild<QToolButton*>(QStringLiteral("PresetRemove")),
         symbol, Ink::pixels},
        {"recorder without a shortcut", window.get(), withText<QLabel>(*window, QStringLiteral("None")),
         secondary, Ink::pixels},
    });
    expectFainterDisabled("PresetRemove", "PresetAdd");

    test::SettingsWindowHarness::selectSection(*window, QStringLiteral("Hotkeys"));
    settle();
    test::keepScreenshot(window->grab().toImage(), shot("readable-settings-hotkeys"));
    measure({{"hotkeys notes", window.get(),
              withText<QLabel>(*window, QString::fromUtf8(HotkeysSettingsView::notesText)), secondary,
              Ink::pixels}});
    window->close();

    FolderPopover stack(shell.platform.scheduler(), nullptr);
    stack.setView(FolderPopoverView(DockItem(DockItem::Kind::stack("Projects"), std::nullopt, std::nullopt),
                                    DockStyle::defaultStyle(), [](const DockItem&) {}));
    stack.show();
    settle();
    test::keepScreenshot(stack.grab().toImage(), shot("readable-stack-popover"));
    measure({
        {"stack popover count", &stack, withText<QLabel>(stack, QStringLiteral("0")), secondary, Ink::pixels},
        {"stack popover empty state", &stack,
         withText<QLabel>(stack, QString::fromUtf8(FolderPopoverView::EmptyState::text)), secondary,
         Ink::pixels},
    });
    stack.close();

    ShelfWidgetView shelfView(
        DockItem(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt),
        DockStyle::defaultStyle(), DockEdge::bottom, [](const DockItem&) {});
    ShelfPopover shelf(nullptr);
    shelf.setView(&shelfView);
    shelf.show();
    settle();
    test::keepScreenshot(shelf.grab().toImage(), shot("readable-shelf-popover"));
    measure({
        {"shelf popover count", &shelf,
         withText<QLabel>(shelf, QString::fromStdString(shelfView.popoverCountText())), secondary,
         Ink::pixels},
        {"shelf popover hint", &shelf,
         withText<QLabel>(shelf, QString::fromUtf8(ShelfWidgetView::popoverHint)), secondary, Ink::pixels},
    });
    shelf.close();

    // The last page, its dock created: the green symbol above and the green label below.
    for (int page = 0; page < 4; ++page) {
        ASSERT_NO_FATAL_FAILURE(turnPage(*onboarding));
    }
    ASSERT_NO_FATAL_FAILURE(turnPage(*onboarding, "OnboardingAction"));
    test::keepScreenshot(onboarding->grab().toImage(), shot("readable-onboarding-done"));
    measure({
        {"onboarding symbol", onboarding.get(),
         onboarding->findChild<QWidget*>(QStringLiteral("OnboardingSymbol")), symbol, Ink::pixels},
        {"onboarding done label", onboarding.get(), symbolNamed(*onboarding, OnboardingView::grantedSymbol),
         text},
    });
}

TEST_P(ReadableColoursTest, aRowDeselectedByCtrlClickReadsAsTheOthers) {
    QTemporaryDir settingsData;
    test::SettingsWindowHarness settings(shell.platform, settingsData.path().toStdString());
    settings.registry.addPreset(DockPreset({.name = "Coding"}));
    settings.registry.addPreset(DockPreset({.name = "Writing"}));
    const auto window = settings.open(SettingsView::Section::presets);
    window->show();
    settle();
    auto* list = window->findChild<QListWidget*>(QStringLiteral("PresetList"));
    list->setCurrentRow(0);
    settle();
    ASSERT_TRUE(list->item(0)->isSelected());

    // Ctrl+click deselects the row, which stays the current one.
    const QPoint centre = list->visualItemRect(list->item(0)).center();
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, centre, list->viewport()->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::ControlModifier);
        QApplication::sendEvent(list->viewport(), &click);
    }
    settle();
    // The rows a refresh replaced go on the next turn: only the shown ones stay to be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(list->item(0)->isSelected());
    test::keepScreenshot(window->grab().toImage(), shot("readable-settings-deselected-preset"));

    auto* deselected = withText<QLabel>(*list, QStringLiteral("Coding"));
    auto* other = withText<QLabel>(*list, QStringLiteral("Writing"));
    measure({{"deselected row", window.get(), deselected, SystemColor::minimumTextContrast}});
    EXPECT_EQ(deselected->palette().color(deselected->foregroundRole()),
              other->palette().color(other->foregroundRole()));
}

} // namespace
} // namespace korvane
