/*
 * Builds the tray popover, onboarding, settings windows and shelf and folder popovers, grabs them
 * as images, and checks their layout and colours by reading pixels and widget frames. The helpers
 * at the top turn an image region into one fact, such as the box around its ink, its strongest
 * colour or its commonest one, which the tests compare with the palette or the views' own
 * constants. Each test runs once in a light and once in a dark palette, which the fixture puts in
 * place before its services are built. A usual test fills a registry, opens and settles a window,
 * grabs it, keeps a screenshot and then measures. Widget coordinates serve directly as pixel
 * coordinates, so a grab must have one pixel per widget unit.
 */
#include "EventLoopWait.hpp"
#include "Screenshots.hpp"
#include "Services/MochlingStore.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/DockWidgetHostWidget.hpp"
#include "Views/ElidedLabel.hpp"
#include "Views/FolderPopover.hpp"
#include "Views/Settings/DockAppearanceCard.hpp"
#include "Views/Settings/RurudeDezeSettingsView.hpp"
#include "Views/Settings/SegmentedPicker.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "Views/ShelfPopover.hpp"
#include "Views/ShellViewsHarness.hpp"
#include "Views/SymbolLabel.hpp"
#include "Views/TextStyleFont.hpp"

#include <QAbstractAnimation>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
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

using test::ScopedPalette;

// The sum of the three channel differences, from 0 to 765, with alpha left out; the tolerances in
// the tests are on this scale. The dark palette's text (235, 235, 235) against its window (36, 36,
// 38) gives 199 + 199 + 197 = 595.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The box around the pixels of `region` that stand out from `background`.
QRect inkBounds(const QImage& image, const QRect& region, const QColor& background) {
    // Starts as a null rectangle, which a union ignores, so the first inked pixel sets the box. A
    // region without ink returns it still null, and callers check isValid() before they use an
    // edge.
    QRect bounds;
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // bounds here and in the other pixel loops.
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            // The threshold drops the faint rim of antialiased strokes. With the dark palette's
            // text at 595 from its window, a pixel has to be covered by about a fifth to count.
            if (distance(image.pixelColor(x, y), background) > 120) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    // The box is in the image's coordinates, not relative to the region's corner.
    return bounds;
}

// Pixels of `region` within `tolerance` of `colour`.
int pixelsNear(const QImage& image, const QRect& region, const QColor& colour, int tolerance = 40) {
    // The region is not clipped here, so it has to lie inside the image; strongestInk is the
    // helper that clips.
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            count += distance(image.pixelColor(x, y), colour) < tolerance ? 1 : 0;
        }
    }
    return count;
}

// How much of `button`, inside its outline, is near the accent colour.
double accentShare(QWidget& button, const QColor& accent) {
    // Grabs the button by itself, so the coordinates start at its own corner.
    const QImage image = button.grab().toImage();
    // Three pixels off each side leave out the border and rounded corners. The button must be more
    // than 6 pixels wide and high, or the division below has no area to divide by.
    const QRect inside = image.rect().adjusted(3, 3, -3, -3);
    // A tolerance of 90 takes in small shading of the fill but not a white title, which is 245 +
    // 123 + 0 = 368 from the dark palette's accent (10, 132, 255). The title's ink therefore
    // lowers the share, which is why callers ask for 0.6 and not for nearly 1.
    return static_cast<double>(pixelsNear(image, inside, accent, 90)) / (inside.width() * inside.height());
}

// The widget's rectangle in root's coordinates; root has to be the widget itself or one of its
// ancestors. As bottom() is the last row inside, the tests work out a gap as top - bottom - 1: a
// widget at 10 with height 20 ends at row 29, and a neighbour starting at 34 stands 34 - 29 - 1 =
// 4 below it.
QRect frameIn(const QWidget& widget, const QWidget& root) {
    return {widget.mapTo(&root, QPoint(0, 0)), widget.size()};
}

// Looks the button up by object name on every call, because turning a page may replace it. The
// result is null when the present page has no such button.
QPushButton* onboardingButton(const OnboardingWindow& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromUtf8(name));
}

// Presses the primary button (or "Back"), lets the old page go and waits until the new one has
// faded in.
void turnPage(OnboardingWindow& window, const char* button = "OnboardingNext") {
    // click() runs the connected slots before it returns, so the page has been asked to change by
    // the next line.
    onboardingButton(window, button)->click();
    // Widgets released with deleteLater() stay children of the window until this event reaches
    // them, and a lookup by object name could still find the old page's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A part counts as fading for as long as it carries a graphics effect. The children are listed
    // afresh at each poll, since widgets may come and go while the wait runs the event loop.
    const auto fading = [&] {
        const auto parts = window.findChildren<QWidget*>();
        return std::any_of(parts.begin(), parts.end(),
                           [](const QWidget* part) { return part->graphicsEffect() != nullptr; });
    };
    // A grab taken during the fade would hold mixed colours. When the wait fails, the assertion
    // leaves this helper but not the test that called it.
    ASSERT_TRUE(test::waitUntil([&] { return !fading(); }));
}

// The colour of `foreground` where it is drawn over `background`, as a pixel shows it.
QColor over(const QColor& foreground, const QColor& background) {
    // Ordinary alpha blending, channel by channel, onto a background taken as opaque. With an
    // alpha of 0.5, 235 over 36 gives 117.5 + 18 = 135.5, rounded to 136. The result is opaque and
    // can be compared with a grabbed pixel.
    const double a = foreground.alphaF();
    const auto mix = [a](int top, int bottom) {
        return static_cast<int>(std::lround(top * a + bottom * (1 - a)));
    };
    return {mix(foreground.red(), background.red()), mix(foreground.green(), background.green()),
            mix(foreground.blue(), background.blue())};
}

// Hands a Qt colour to the project's own colour type as fractions from 0 to 1, alpha included,
// which the contrast calculations below work on.
Color color(const QColor& colour) {
    return {colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()};
}

// The pixel of `region` that stands out most from `background`: the full colour of a thin stroke.
QColor strongestInk(const QImage& image, const QRect& frame, const QColor& background) {
    // A frame that reaches past the image is cut to it; one wholly outside leaves nothing to scan,
    // and the background comes back.
    const QRect region = frame & image.rect();
    // Starting from the background means a blank region returns the background itself, so a part
    // that drew nothing fails the comparison with its expected ink.
    QColor strongest = background;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            // Strictly greater, so of equally strong pixels the first in reading order is kept.
            if (distance(image.pixelColor(x, y), background) > distance(strongest, background)) {
                strongest = image.pixelColor(x, y);
            }
        }
    }
    return strongest;
}

// The colour most pixels of `region` have: a control's fill under its title.
QColor commonestColour(const QImage& image, const QRect& region) {
    // Counts exact pixel values, so an antialiased title spreads over many small entries while a
    // flat fill gathers in one.
    std::map<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    // The region must hold at least one pixel, as the largest entry is read without a check for an
    // empty map. On a tie the lowest pixel value wins, because the map is sorted and max_element
    // keeps the first maximum. Building a QColor from a QRgb drops its alpha.
    return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first);
}

// Lays out what was added to a shown window, over the next turns.
void settle() {
    // Laying out one widget can post a layout request for another, so a single pass may not reach
    // the end. Each turn sends the waiting requests first, then lets the rest of the events,
    // paints among them, run on the new geometry.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The parameter is true for the dark palette. Icon theme, palette and font belong to the whole
// process, so what a test changes has to be put back; the fixture does this for the first two, and
// tests that change the font restore it themselves.
class ViewsDrawingTest : public ::testing::TestWithParam<bool> {
protected:
    // Symbols from the complete theme korvane chooses where the desktop names none, as a person
    // sees them.
    ViewsDrawingTest() : searchPaths_(QIcon::themeSearchPaths()), theme_(QIcon::themeName()) {
        // The member initialisers have already saved the old values by the time this body replaces
        // them.
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    // Without this, tests that run later in the same process would draw with this fixture's icons.
    ~ViewsDrawingTest() override {
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setThemeName(theme_);
    }

    bool dark() const { return GetParam(); }
    // The scheme goes into the file name so that the two runs do not overwrite each other:
    // "tray-popover" becomes "tray-popover-dark.png" or "tray-popover-light.png".
    QString shot(const char* name) const {
        return QStringLiteral("%1-%2.png").arg(QString::fromUtf8(name), dark() ? "dark" : "light");
    }
    // The icon theme settings found at construction, kept for the destructor.
    QStringList searchPaths_;
    QString theme_;
    // Declared before the shell, so the palette is in place when the services are built and is put
    // back after they are gone.
    ScopedPalette palette{GetParam()};
    // The services and window factories a test works with. Each test gets a new set, so docks and
    // presets it registers do not reach the next one.
    test::ShellViewsHarness shell;
};

// Makes two runs of each test, whose names end in "light" for false and "dark" for true.
INSTANTIATE_TEST_SUITE_P(LightAndDark, ViewsDrawingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

// Measures where the ink begins, not where the widgets do: a header that is centred, or a symbol
// drawn far inside a wide frame, would have its first inked pixel too far right.
TEST_P(ViewsDrawingTest, thePopoverHeaderStartsAtTheLeadingEdge) {
    shell.registry.addDock(DockConfiguration({.name = "Work"}));
    const auto popover = shell.popover();
    popover->show();
    const QImage image = popover->grab().toImage();
    // Kept before the assertions, so the picture is there to look at when one of them ends the
    // test early.
    test::keepScreenshot(image, shot("tray-popover"));

    SymbolLabel* symbol = symbolNamed(*popover, MenuBarView::headerSymbol);
    QLabel* brand = withText<QLabel>(*popover, QStringLiteral("Zarvel"));
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(brand, nullptr);
    const QRect row = frameIn(*symbol, *popover);
    // A strip across the popover's full width at the symbol's height. The brand name may fall in
    // it too, but only the strip's left edge is used.
    const QRect ink = inkBounds(image, QRect(0, row.top(), image.width(), row.height()),
                                popover->palette().color(QPalette::Window));
    // Needed before the edges are read: a null rectangle's left() is 0, which would pass the limit
    // below although nothing was drawn.
    ASSERT_TRUE(ink.isValid());
    // The popover's padding and the row's own inset, and the symbol's margin within its square.
    const int leading = static_cast<int>(MenuBarView::padding) + 4;
    EXPECT_LE(ink.left(), leading + 4);
    // The brand name follows the symbol, a spacing's width after it.
    EXPECT_LE(frameIn(*brand, *popover).left(), row.right() + 12);
    EXPECT_EQ(brand->font().bold(), true);
}

TEST_P(ViewsDrawingTest, presetRowsEndInTheAccentCheckOrTheirHotKeyInTheSmallerSecondaryText) {
    // One preset has a hot key and the other does not, and the one without is made active. The two
    // rows thus end differently, one in its key and the other in the check mark.
    DockPreset coding({.name = "Coding", .hotkeyModifiers = 0x100 | 0x200, .hotkeyKeyCode = 96});
    DockPreset music({.name = "Music", .icon = "music.note"});
    shell.registry.addPreset(coding);
    shell.registry.addPreset(music);
    // Set before the popover is built, so its rows are made with the active preset already known.
    shell.registry.activePresetID = music.id();
    const auto popover = shell.popover();
    popover->show();
    const QImage image = popover->grab().toImage();
    test::keepScreenshot(image, shot("tray-popover-presets"));
    // Where a row's content should end on the right: the popover's padding and 8 more in from the
    // edge. The checks below allow 2 pixels short of it.
    const int trailing = popover->width() - static_cast<int>(MenuBarView::padding) - 8;

    // withText compares a label's whole text, so a hot key appended to the preset's name would not
    // be found.
    QLabel* hotkey = withText<QLabel>(*popover, QString::fromStdString(coding.hotkeyDisplayString()));
    QLabel* name = withText<QLabel>(*popover, QStringLiteral("Coding"));
    ASSERT_NE(hotkey, nullptr) << "the hot key is a label of its own";
    ASSERT_NE(name, nullptr);
    EXPECT_LT(hotkey->font().pointSizeF(), name->font().pointSizeF());
    // The expected size is worked out from the application's font for that class of widget, not
    // written as a number, so the check holds for whatever font size the machine uses.
    EXPECT_DOUBLE_EQ(hotkey->font().pointSizeF(),
                     textStyleFont(TextStyle::caption2, QApplication::font(hotkey)).pointSizeF());
    EXPECT_DOUBLE_EQ(name->font().pointSizeF(),
                     textStyleFont(TextStyle::callout, QApplication::font(name)).pointSizeF());
    EXPECT_EQ(hotkey->palette().color(hotkey->foregroundRole()), secondaryLabelColor(popover->palette()));
    EXPECT_GE(frameIn(*hotkey, *popover).right(), trailing - 2);

    SymbolLabel* check = symbolNamed(*popover, MenuBarView::activePresetSymbol);
    ASSERT_NE(check, nullptr);
    const QColor accent = popover->palette().color(QPalette::Highlight);
    // The palette shows which colour was asked for, and the pixel count on the next line shows
    // that it was drawn. Four pixels are enough, as a check mark is thin and much of its edge is
    // blended with the background.
    EXPECT_EQ(check->palette().color(check->foregroundRole()), accent);
    EXPECT_GE(pixelsNear(image, frameIn(*check, *popover), accent), 4);
    EXPECT_GE(frameIn(*check, *popover).right(), trailing - 2);
    EXPECT_EQ(withText<QLabel>(*popover, QString::fromStdString(music.hotkeyDisplayString())), nullptr);
}

TEST_P(ViewsDrawingTest, popoverDividersArePaddedAndALongDockNameIsCutBesideItsQuieterRemoveButton) {
    shell.registry.addDock(DockConfiguration({.name = "Design tools for the spring catalogue project"}));
    shell.registry.addDock(DockConfiguration({.name = "Work"}));
    shell.registry.addPreset(DockPreset({.name = "Coding"}));
    const auto popover = shell.popover();
    popover->show();
    const QImage image = popover->grab().toImage();
    test::keepScreenshot(image, shot("tray-popover-long-name"));

    // Each divider stands 4 points clear of what follows it, and a section's parts 2 apart.
    const auto dividers = popover->findChildren<QFrame*>(QStringLiteral("MenuBarDivider"));
    // The indexes below rely on this count and on the order of creation: the first divider stands
    // above the docks, the second above the presets and the third above the Settings button.
    ASSERT_EQ(dividers.size(), 3);
    QLabel* docks = withText<QLabel>(*popover, QStringLiteral("DOCKS"));
    QLabel* presets = withText<QLabel>(*popover, QStringLiteral("PRESETS"));
    ASSERT_NE(docks, nullptr);
    ASSERT_NE(presets, nullptr);
    const int padding = static_cast<int>(MenuBarView::dividerPadding);
    const int spacing = static_cast<int>(MenuBarView::sectionSpacing);
    // The - 1 is there because bottom() is the divider's last row: a divider ending at row 50 with
    // a caption starting at row 55 leaves 55 - 50 - 1 = 4 rows between them.
    EXPECT_EQ(frameIn(*docks, *popover).top() - frameIn(*dividers[0], *popover).bottom() - 1, padding);
    EXPECT_EQ(frameIn(*presets, *popover).top() - frameIn(*dividers[1], *popover).bottom() - 1, padding);
    QPushButton* coding = popover->findChild<QPushButton*>(QStringLiteral("MenuBarPresetRow"));
    ASSERT_NE(coding, nullptr);
    EXPECT_EQ(frameIn(*coding, *popover).top() - frameIn(*presets, *popover).bottom() - 1, spacing);
    QPushButton* settings = withText<QPushButton>(*popover, QStringLiteral("Settings…"));
    QPushButton* quit = withText<QPushButton>(*popover, QStringLiteral("Quit Korvane"));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(frameIn(*settings, *popover).top() - frameIn(*dividers[2], *popover).bottom() - 1, padding);
    EXPECT_EQ(frameIn(*quit, *popover).top() - frameIn(*settings, *popover).bottom() - 1, spacing);

    // The long name keeps one line, cut with an ellipsis, and its remove button stays inside the
    // popover.
    ElidedLabel* name = nullptr;
    for (auto* label : popover->findChildren<QLabel*>()) {
        // The class has no meta-object of its own: findChildren cannot tell it from a label.
        auto* elided = dynamic_cast<ElidedLabel*>(label);
        // Compares the full text, since text() holds the shortened form once the label has been
        // cut.
        if (elided != nullptr &&
            elided->fullText() == QStringLiteral("Design tools for the spring catalogue project")) {
            // Kept in its real type, which gives access to the cut text and the frame below.
            name = elided;
        }
    }
    ASSERT_NE(name, nullptr);
    const QRect nameFrame = frameIn(*name, *popover);
    EXPECT_TRUE(name->text().endsWith(QStringLiteral("…"))) << name->text().toStdString();
    // A label squeezed below its font's line height would lose the tops or tails of its letters
    // while its text still ended in the ellipsis.
    EXPECT_GE(nameFrame.height(), name->fontMetrics().height());
    // Its row starts a section's spacing after the caption, inside the row's own 4-point inset.
    EXPECT_EQ(nameFrame.top() - frameIn(*docks, *popover).bottom() - 1, spacing + 4);
    const auto removes = popover->findChildren<QPushButton*>(QStringLiteral("MenuBarRemoveDock"));
    ASSERT_EQ(removes.size(), 2);
    // The first remove button is taken as that of the dock registered first, the one with the long
    // name.
    const QRect remove = frameIn(*removes[0], *popover);
    EXPECT_GT(remove.left(), nameFrame.right());
    EXPECT_LE(remove.right(), popover->width() - static_cast<int>(MenuBarView::padding));

    // The remove symbol is the secondary colour at 60 % over the popover's background.
    const QColor background = popover->palette().color(QPalette::Window);
    const QColor secondary = secondaryLabelColor(popover->palette());
    // The two opacities multiply, since the secondary colour may itself be translucent. If its
    // alpha were 0.5, the product with 0.6 would be 0.3, and a channel of 235 over 36 would come
    // to 70.5 + 25.2 = 95.7, rounded to 96.
    const double alpha = secondary.alphaF() * MenuBarView::removeDockOpacity;
    const auto blend = [&](int ink, int back) {
        return static_cast<int>(std::lround(ink * alpha + back * (1 - alpha)));
    };
    const QColor expected(blend(secondary.red(), background.red()),
                          blend(secondary.green(), background.green()),
                          blend(secondary.blue(), background.blue()));
    // Looks for the pixel furthest from the background, because a thin symbol's other pixels are
    // blended and paler than the colour it was drawn in.
    QColor strongest = background;
    for (int y = remove.top(); y <= remove.bottom(); ++y) {
        for (int x = remove.left(); x <= remove.right(); ++x) {
            if (distance(image.pixelColor(x, y), background) > distance(strongest, background)) {
                strongest = image.pixelColor(x, y);
            }
        }
    }
    // A total of 24 is about 8 steps in each channel, room for a stroke that covers its strongest
    // pixel not quite fully.
    EXPECT_LT(distance(strongest, expected), 24)
        << strongest.name().toStdString() << " against " << expected.name().toStdString();
}

TEST_P(ViewsDrawingTest, onboardingPillsUseTheCaptionFontAndStandEightPointsBelowTheNote) {
    const auto window = shell.onboarding();
    window->show();
    // Goes through the view's own table of pills, so a pill added there is checked here too. Each
    // needs both its label and its symbol on the page.
    for (const auto& pill : WelcomeStep::featurePills) {
        QLabel* label = withText<QLabel>(*window, QString::fromUtf8(pill.label));
        ASSERT_NE(label, nullptr) << pill.label;
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(),
                         textStyleFont(TextStyle::caption, QApplication::font(label)).pointSizeF());
        EXPECT_LT(label->font().pointSizeF(), QApplication::font(label).pointSizeF());
        EXPECT_EQ(label->palette().color(label->foregroundRole()), secondaryLabelColor(window->palette()));
        SymbolLabel* icon = symbolNamed(*window, pill.icon);
        ASSERT_NE(icon, nullptr) << pill.icon;
        // The label has to begin exactly the inner spacing below its symbol; a difference of one
        // pixel fails.
        EXPECT_EQ(frameIn(*label, *window).top() - frameIn(*icon, *window).bottom() - 1,
                  static_cast<int>(OnboardingView::featurePillInnerSpacing));
    }
    // The page's spacing and the row's own padding above it.
    QLabel* note = withText<QLabel>(*window, QString::fromUtf8(WelcomeStep::welcomeNote));
    SymbolLabel* firstIcon = symbolNamed(*window, WelcomeStep::featurePills[0].icon);
    ASSERT_NE(note, nullptr);
    // The row is measured by the top of its first symbol, which is where the visible part of the
    // row begins.
    EXPECT_EQ(frameIn(*firstIcon, *window).top() - frameIn(*note, *window).bottom() - 1,
              static_cast<int>(OnboardingView::pageSpacing + OnboardingView::featurePillRowTopPadding));
}

TEST_P(ViewsDrawingTest, onboardingSymbolsKeepTheirSpaceAboveAndTitlesAreBoldInTheirTitleStyles) {
    const auto window = shell.onboarding();
    window->show();
    // One style for each page in the order they are turned: the welcome page has the large title
    // and the four after it the plain one. A page added to the flow needs an entry here.
    for (const auto style :
         {TextStyle::largeTitle, TextStyle::title, TextStyle::title, TextStyle::title, TextStyle::title}) {
        const auto step = window->view().currentStep();
        SCOPED_TRACE(static_cast<int>(step));
        // Looked up again on each page, as a pointer from the page before may point to a deleted
        // widget.
        QLabel* title = window->findChild<QLabel*>(QStringLiteral("OnboardingTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text().toStdString(), OnboardingView::page(step).title);
        EXPECT_DOUBLE_EQ(title->font().pointSizeF(),
                         textStyleFont(style, QApplication::font(title)).pointSizeF());
        EXPECT_TRUE(title->font().bold());
        // The symbol keeps its page's space above it, below the step circles.
        QWidget* symbol = window->findChild<QWidget*>(QStringLiteral("OnboardingSymbol"));
        QWidget* steps = window->findChild<QWidget*>(QStringLiteral("OnboardingSteps"));
        EXPECT_EQ(frameIn(*symbol, *window).top() - frameIn(*steps, *window).bottom() - 1,
                  static_cast<int>(OnboardingView::page(step).spaceAboveSymbol));
        // Five pages take four turns, so the last page is measured and then left alone.
        if (step != OnboardingView::Step::createDock) {
            turnPage(*window);
        }
    }
}

TEST_P(ViewsDrawingTest, onboardingLeadsWithAnAccentFilledButtonAndGoesBackThroughSecondaryText) {
    const auto window = shell.onboarding();
    window->show();
    const QColor accent = window->palette().color(QPalette::Highlight);
    const QColor background = window->palette().color(QPalette::Window);
    // The secondary colour may be translucent, so it is first blended over the window to give the
    // colour an actual pixel has.
    const QColor secondary = over(secondaryLabelColor(window->palette()), background);
    // Screenshot names in page order. Their number also sets how many pages the loop visits.
    const char* shots[] = {"onboarding-welcome", "onboarding-login", "onboarding-accessibility",
                           "onboarding-screen-recording", "onboarding-create-dock"};
    for (const char* name : shots) {
        SCOPED_TRACE(name);
        const auto step = window->view().currentStep();
        test::keepScreenshot(window->grab().toImage(), shot(name));
        QPushButton* next = onboardingButton(*window, "OnboardingNext");
        ASSERT_NE(next, nullptr);
        // The title differs between pages, so it is compared with what the view gives for its
        // present step.
        EXPECT_EQ(next->text().toStdString(), window->view().nextTitle());
        EXPECT_GT(accentShare(*next, accent), 0.6);

        QPushButton* back = onboardingButton(*window, "OnboardingBack");
        // Both directions are checked: no Back button on the welcome page, and one on each page
        // after it.
        ASSERT_EQ(back != nullptr, step != OnboardingView::Step::welcome);
        if (back != nullptr) {
            // Over the window, which shows through it.
            const QImage image = window->grab().toImage().copy(frameIn(*back, *window));
            // No frame: the edges are the window's own background.
            for (int x = 0; x < image.width(); ++x) {
                // The top and bottom rows are compared pixel by pixel with the window. A tolerance
                // of 6 passes rounding but not a drawn border.
                EXPECT_LT(distance(image.pixelColor(x, 0), background), 6) << x;
                EXPECT_LT(distance(image.pixelColor(x, image.height() - 1), background), 6) << x;
            }
            // The strongest ink of the title is the secondary colour, not the text's own.
            QColor strongest = background;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (distance(image.pixelColor(x, y), background) > distance(strongest, background)) {
                        strongest = image.pixelColor(x, y);
                    }
                }
            }
            // The button's own text colour would also be readable here, so the check asks for
            // closeness to the secondary colour and not just for ink.
            EXPECT_LT(distance(strongest, secondary), 24)
                << strongest.name().toStdString() << " against " << secondary.name().toStdString();
        }
        if (step != OnboardingView::Step::createDock) {
            turnPage(*window);
        }
    }
    // The page's own "Create a Dock" is filled the same way; the Accessibility page's is only bordered.
    QPushButton* create = onboardingButton(*window, "OnboardingAction");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->text(), QStringLiteral("Create a Dock"));
    EXPECT_GT(accentShare(*create, accent), 0.6);
    // Two steps back from the dock page pass the screen recording page and reach the accessibility
    // one, which the assertion below confirms before its button is measured.
    turnPage(*window, "OnboardingBack");
    turnPage(*window, "OnboardingBack");
    ASSERT_EQ(window->view().currentStep(), OnboardingView::Step::accessibility);
    // Nothing is trusted offscreen: the Accessibility page offers its button.
    ASSERT_NE(onboardingButton(*window, "OnboardingAction"), nullptr);
    // A bordered button may have a few pixels near the accent, in its outline or title, so the
    // limit is a tenth of the area and not zero.
    EXPECT_LT(accentShare(*onboardingButton(*window, "OnboardingAction"), accent), 0.1);
}

TEST_P(ViewsDrawingTest, onboardingButtonTitlesKeepTheirControlSizesPaddingFromTheBorder) {
    const auto window = shell.onboarding();
    window->show();
    // The title's line inside the button; the button's whole box.
    const auto expectPadded = [&](QPushButton& button, ControlSize size) {
        SCOPED_TRACE(button.text().toStdString());
        const ControlPadding room = controlPadding(size);
        const QSize line = button.fontMetrics().size(0, button.text());
        // The padding is cut to whole pixels, so a fractional value asks for no more than its
        // whole part.
        EXPECT_GE(button.width(), line.width() + 2 * static_cast<int>(room.horizontal));
        EXPECT_GE(button.height(), line.height() + 2 * static_cast<int>(room.vertical));
        // The title's ink, centred, keeps the padding from the border on either side.
        const QImage image = button.grab().toImage();
        // The button's own fill, sampled at mid-width three pixels down: inside the border and
        // meant to lie above the title. Ink is measured against this colour because a filled
        // button does not have the window's.
        const QColor face = image.pixelColor(image.width() / 2, 3);
        const QRect ink = inkBounds(image, image.rect().adjusted(3, 3, -3, -3), face);
        ASSERT_TRUE(ink.isValid());
        EXPECT_GE(ink.left(), static_cast<int>(room.horizontal));
        // The number of columns to the right of the ink. In a button 100 wide with ink ending at
        // column 87, that is 100 - 1 - 87 = 12.
        EXPECT_GE(image.width() - 1 - ink.right(), static_cast<int>(room.horizontal));
    };
    expectPadded(*onboardingButton(*window, "OnboardingNext"), ControlSize::regular);
    for (int page = 0; page < 4; ++page) {
        turnPage(*window);
        // Not every page has to offer an action button; one without it is passed over. The dock
        // page's button is required, and is measured again after the loop.
        if (QPushButton* action = onboardingButton(*window, "OnboardingAction")) {
            expectPadded(*action, OnboardingView::actionControlSize);
        }
    }
    ASSERT_EQ(window->view().currentStep(), OnboardingView::Step::createDock);
    expectPadded(*onboardingButton(*window, "OnboardingNext"), ControlSize::regular);
    expectPadded(*onboardingButton(*window, "OnboardingAction"), OnboardingView::actionControlSize);
}

TEST_P(ViewsDrawingTest, onboardingUnfilledStepCirclesStandOutFromTheWindowInBothSchemes) {
    const auto window = shell.onboarding();
    window->show();
    QWidget* indicator = window->findChild<QWidget*>(QStringLiteral("OnboardingSteps"));
    ASSERT_NE(indicator, nullptr);
    const QImage image = window->grab().toImage();
    // A margin is cut around the row of circles so that the screenshot also shows the window
    // colour they must stand out from.
    test::keepScreenshot(image.copy(frameIn(*indicator, *window).adjusted(-24, -12, 24, 12)),
                         shot("onboarding-steps"));
    const QColor background = window->palette().color(QPalette::Window);
    const Color secondary = color(secondaryLabelColor(window->palette()));
    // The distance from one circle's left edge to the next one's.
    const double pitch = OnboardingView::indicatorDotSize + OnboardingView::indicatorSpacing;
    // The view picks the colour from both the secondary colour and the background, so it can
    // depart from the plain faded one where that would be too weak.
    const Color drawn = OnboardingView::indicatorUnfilledColor(secondary, color(background));
    // The exact colour is asserted for the light run alone. In the dark run the view may choose
    // another, which the drawn pixel and the contrast limit below still hold to account.
    if (!dark()) {
        // Where the secondary colour at a third shows, it is what is drawn.
        EXPECT_EQ(drawn,
                  secondary.withAlphaComponent(secondary.alpha * OnboardingView::indicatorUnfilledOpacity));
    }
    // The welcome page fills the first circle only.
    for (int circle = 1; circle < 5; ++circle) {
        SCOPED_TRACE(circle);
        // A circle starts its number of pitches from the indicator's left edge; 3 pixels further
        // in each direction falls inside it, clear of the blended rim.
        const QPoint centre =
            frameIn(*indicator, *window).topLeft() + QPoint(static_cast<int>(circle * pitch) + 3, 3);
        const QColor pixel = image.pixelColor(centre);
        EXPECT_LT(distance(pixel, over(DockBackgroundPainter::qColor(drawn), background)), 6);
        // Less a little for the pixel's rounding to whole steps.
        EXPECT_GE(Color::lightnessContrast(color(pixel), color(background)),
                  OnboardingView::indicatorMinimumContrast - 0.5);
    }
}

TEST_P(ViewsDrawingTest, onboardingFollowsTheDesktopTurningLightOrDarkWhileItIsOpen) {
    const auto window = shell.onboarding();
    window->show();
    // Two pages on, the window shows the accessibility step, which has a body text, a Back button
    // and a Next button to compare after the switch.
    turnPage(*window);
    turnPage(*window);
    const QColor before = secondaryLabelColor(window->palette());
    // Nested inside the fixture's palette. It is destroyed first, at the end of the test, and puts
    // the fixture's palette back before that one restores the desktop's.
    ScopedPalette other{!dark()};
    // Colours worked out from the palette follow it on the next turn, when every widget has it.
    settle();
    // Widgets replaced during the switch are deleted here, so that the lookups below do not meet
    // the old ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::keepScreenshot(window->grab().toImage(), shot("onboarding-switched-scheme"));
    const QColor secondary = secondaryLabelColor(window->palette());
    // Without a real change of colour, the comparisons below would pass for a window that ignored
    // the switch.
    ASSERT_NE(secondary, before);
    QLabel* body = withText<QLabel>(
        *window, QString::fromStdString(OnboardingView::page(window->view().currentStep()).body));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->palette().color(body->foregroundRole()), secondary);
    const QColor background = window->palette().color(QPalette::Window);
    const QImage back =
        window->grab().toImage().copy(frameIn(*onboardingButton(*window, "OnboardingBack"), *window));
    // Counts pixels near the new secondary colour blended over the new background. Four suffice,
    // since few pixels of small text are covered fully.
    EXPECT_GE(pixelsNear(back, back.rect(), over(secondary, background), 24), 4);
    EXPECT_GT(accentShare(*onboardingButton(*window, "OnboardingNext"),
                          window->palette().color(QPalette::Highlight)),
              0.6);
    // Back to the welcome page to check the pills, which are built after the switch, unlike the
    // page that was open during it.
    turnPage(*window, "OnboardingBack");
    turnPage(*window, "OnboardingBack");
    for (const auto& pill : WelcomeStep::featurePills) {
        QLabel* label = withText<QLabel>(*window, QString::fromUtf8(pill.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->palette().color(label->foregroundRole()), secondary) << pill.label;
    }
}

TEST_P(ViewsDrawingTest, segmentLabelsKeepTheirPaddingFromTheSegmentsBorders) {
    // Declared before the harness, so the folder is still there while the harness and its registry
    // are being destroyed.
    QTemporaryDir data;
    // Shares the shell's platform but has its own registry, so a dock meant for the settings
    // window is added to this one.
    test::SettingsWindowHarness settings{shell.platform, data.path().toStdString()};
    settings.registry.addDock(DockConfiguration({.name = "Work"}));
    const auto window = settings.open(SettingsView::Section::docks);
    window->show();
    // Emitted by hand because QComboBox sends activated() for a person's choice and not when the
    // index is set from code. The editor for the chosen dock opens in answer to it.
    window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
    // Widgets added to a shown window are laid out over the next turns.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // The picker carries its title as object name. The title is passed with its length, so it need
    // not end in a null character.
    QWidget* background = window->findChild<QWidget*>(
        QString::fromUtf8(DockAppearanceCard::backgroundTitle.data(),
                          static_cast<qsizetype>(DockAppearanceCard::backgroundTitle.size())));
    ASSERT_NE(background, nullptr);
    test::keepScreenshot(background->parentWidget()->grab().toImage(), shot("settings-dock-appearance"));
    const auto segments = background->findChildren<QPushButton*>();
    ASSERT_EQ(segments.size(), 3);
    for (const QPushButton* segment : segments) {
        SCOPED_TRACE(segment->text().toStdString());
        const int label = segment->fontMetrics().horizontalAdvance(segment->text());
        // The font's advance for the title plus the padding on both sides is the least width a
        // segment may have.
        EXPECT_GE(segment->width(), label + 2 * static_cast<int>(SegmentedPicker::labelPadding));
        // A segment wide enough for its label could still run out of the picker, so its whole
        // rectangle must lie inside.
        EXPECT_TRUE(background->rect().contains(QRect(segment->pos(), segment->size())));
    }
}

TEST_P(ViewsDrawingTest, secondaryColoursFollowTheDesktopTurningLightOrDarkInEveryOpenWindow) {
    QTemporaryDir data;
    test::SettingsWindowHarness settings{shell.platform, data.path().toStdString()};
    // The settings window reads the harness's registry and the tray popover the shell's, so each
    // gets a dock of its own.
    settings.registry.addDock(DockConfiguration({.name = "Work"}));
    shell.registry.addDock(DockConfiguration({.name = "Work"}));
    const auto window = settings.open(SettingsView::Section::docks);
    window->show();
    window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
    const auto popover = shell.popover();
    popover->show();
    const auto onboarding = shell.onboarding();
    onboarding->show();
    settle();
    // Found by the text it shows, so this lookup depends on the values a newly configured dock
    // starts with.
    QLabel* readout = withText<QLabel>(*window, QStringLiteral("78%"));
    ASSERT_NE(readout, nullptr);
    // A grab of the window shows just the part of the editor scrolled into view, so the readout
    // has to be brought there before it is measured.
    window->findChild<QScrollArea*>(QStringLiteral("DockEditorCards"))->ensureWidgetVisible(readout);

    // What draws in a secondary (or, for the note, tertiary) colour, and the colour behind it.
    struct Part {
        // The root is the window that gets grabbed and whose palette gives the expected colours;
        // the widget only marks where in it to look. The colour is a function and not a value, so
        // it can be worked out again from the palette after the switch.
        const char* name;
        QWidget* root;
        QWidget* widget;
        QPalette::ColorRole background;
        QColor (*colour)(const QPalette&);
    };
    // The help button nearest the readout, in view with it.
    QWidget* help = nullptr;
    const auto away = [&](QWidget* widget) {
        // Vertical distance between centres. It picks the help button most likely to share the
        // readout's stretch of the scrolled editor.
        return std::abs(frameIn(*widget, *window).center().y() - frameIn(*readout, *window).center().y());
    };
    for (auto* button : window->findChildren<QToolButton*>()) {
        if (button->accessibleName() == QStringLiteral("More info") &&
            (help == nullptr || away(button) < away(help))) {
            help = button;
        }
    }
    // Found again at each measure: onboarding draws its page anew in a new palette.
    const auto parts = [&] {
        // The settings window's two parts are the same widgets before and after the switch, so
        // they must recolour in place. Those of the popover and onboarding are looked up at each
        // call.
        return std::vector<Part>{
            {"help symbol", window.get(), help, QPalette::Base, secondaryLabelColor},
            {"slider readout", window.get(), readout, QPalette::Base, secondaryLabelColor},
            {"popover caption", popover.get(), withText<QLabel>(*popover, QStringLiteral("DOCKS")),
             QPalette::Window, secondaryLabelColor},
            {"popover orientation symbol", popover.get(), symbolNamed(*popover, "rectangle.split.3x1"),
             QPalette::Window, secondaryLabelColor},
            {"onboarding note", onboarding.get(),
             withText<QLabel>(*onboarding, QString::fromUtf8(WelcomeStep::welcomeNote)), QPalette::Window,
             tertiaryLabelColor},
        };
    };
    const auto measure = [&](const char* when) {
        for (const Part& part : parts()) {
            SCOPED_TRACE(std::string(part.name) + " " + when);
            ASSERT_NE(part.widget, nullptr);
            const QImage image = part.root->grab().toImage();
            const QColor background = part.root->palette().color(part.background);
            // Worked out from the root's present palette, which is what lets the same function
            // serve before and after the switch.
            const QColor expected = over(part.colour(part.root->palette()), background);
            const QColor ink = strongestInk(image, frameIn(*part.widget, *part.root), background);
            // Within what a caption's antialiased strokes, which cover no pixel whole, leave out.
            EXPECT_LT(distance(ink, expected), 40)
                << ink.name().toStdString() << " against " << expected.name().toStdString();
        }
    };
    // The first pass shows that the expected colours are right in the starting palette; a failure
    // in the second alone then points to the switch.
    measure("before");
    test::keepScreenshot(window->grab().toImage(), shot("settings-docks-before-switch"));
    ScopedPalette other{!dark()};
    settle();
    measure("after");
    test::keepScreenshot(window->grab().toImage(), shot("settings-docks-after-switch"));
    test::keepScreenshot(popover->grab().toImage(), shot("tray-popover-after-switch"));
}

// Every control that works a colour out from the palette draws, after the desktop switched
// between light and dark while it was open, as one built afresh in the new palette draws.
TEST_P(ViewsDrawingTest, openControlsDrawAsFreshOnesAfterTheDesktopSwitchesScheme) {
    QTemporaryDir data;
    test::SettingsWindowHarness settings{shell.platform, data.path().toStdString()};
    settings.registry.addDock(DockConfiguration({.name = "Work"}));
    settings.registry.addPreset(DockPreset({.name = "Coding"}));
    shell.registry.addDock(DockConfiguration({.name = "Work"}));
    // A shelf holding a file and a stack holding a link, for their popovers and the shelf's tile.
    DockItem shelf(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt);
    shelf.children.push_back(
        DockItem(DockItem::Kind::file(Url::fileUrl("/etc/hostname")), std::nullopt, std::nullopt));
    DockItem stack(DockItem::Kind::stack("Tools"), std::nullopt, std::nullopt);
    stack.children.push_back(
        DockItem(DockItem::Kind::url(*Url::parse("https://example.com")), std::nullopt, std::nullopt));
    // These services are declared ahead of the windows, so they are destroyed after the widgets
    // that were given them.
    SystemDockReader systemDock{shell.platform.distributedNotificationCenter(), shell.platform.scheduler()};
    RunningAppsMonitor runningApps{shell.platform.workspace(), shell.platform.scheduler()};
    const DockWidgetView::Environment tileServices{shell.platform.scheduler(),
                                                   systemDock,
                                                   runningApps,
                                                   SpaceMonitor::shared(),
                                                   MochlingStore::shared(),
                                                   AppIconOverrideStore::shared()};
    // Owns one full set of open windows, so that a set opened before the switch and one opened
    // after it can exist side by side.
    struct Windows {
        std::unique_ptr<SettingsWindow> presets;
        std::unique_ptr<SettingsWindow> snap;
        std::unique_ptr<SettingsWindow> docks;
        std::unique_ptr<MenuBarPopover> popover;
        // Declared before the shelf's popover, which is handed a plain pointer to it. Members are
        // destroyed in reverse order, so the popover goes first.
        std::unique_ptr<ShelfWidgetView> shelfView;
        std::unique_ptr<ShelfPopover> shelf;
        std::unique_ptr<FolderPopover> folder;
        // The shelf's tile in a dock, the pointer over it.
        std::unique_ptr<DockWidgetHostWidget> hoveredTile;
    };
    // Builds, shows and settles a complete set. Both sets come from this one function, so the
    // palette at the time of the call is the difference that matters between them.
    const auto open = [&] {
        Windows windows{
            settings.open(SettingsView::Section::presets),
            settings.open(SettingsView::Section::rurudeDeze),
            settings.open(SettingsView::Section::docks),
            shell.popover(),
            std::make_unique<ShelfWidgetView>(shelf, DockStyle::defaultStyle(), DockEdge::bottom,
                                              [](const DockItem&) {}),
            std::make_unique<ShelfPopover>(nullptr),
            std::make_unique<FolderPopover>(shell.platform.scheduler(), nullptr),
            std::make_unique<DockWidgetHostWidget>(DockWidgetView(
                                                       shelf, DockWidget::shelf(), DockStyle::defaultStyle(),
                                                       Orientation::horizontal, DockEdge::bottom, true,
                                                       [](const DockItem&) {}, systemDock),
                                                   tileServices, nullptr)};
        // The view lives on the heap, so this pointer stays good when the set is returned to the
        // caller.
        windows.shelf->setView(windows.shelfView.get());
        windows.shelf->show();
        windows.folder->setView(FolderPopoverView(stack, DockStyle::defaultStyle(), [](const DockItem&) {}));
        windows.folder->show();
        windows.hoveredTile->show();
        windows.presets->show();
        // The shortcut recorder stands in a preset's editor.
        windows.presets->findChild<QListWidget*>(QStringLiteral("PresetList"))->setCurrentRow(0);
        windows.snap->show();
        windows.docks->show();
        windows.docks->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
        windows.popover->show();
        settle();
        // The tile's hover highlight fades in: compared once it has, not at whatever point of its fade
        // a loaded machine reaches first.
        EXPECT_TRUE(test::waitUntil(
            [&] { return windows.hoveredTile->findChildren<QAbstractAnimation*>().isEmpty(); }));
        // Runs the events left over from the end of the animation, so the last frame is the one
        // compared.
        settle();
        return windows;
    };
    struct Part {
        const char* name;
        // A lookup and not a widget, since each part has to be found in two sets of windows. The
        // lambdas below capture nothing, which is what lets them convert to this plain function
        // pointer.
        QWidget* (*find)(const Windows&);
    };
    const Part parts[] = {
        {"shortcut recorder text",
         [](const Windows& w) -> QWidget* {
             auto* recorder = w.presets->findChild<QWidget*>(QStringLiteral("HotkeyRecorder"));
             return recorder != nullptr ? recorder->findChild<QLabel*>() : nullptr;
         }},
        {"Window Snap skipped line",
         [](const Windows& w) -> QWidget* {
             return symbolNamed(*w.snap, RurudeDezeSettingsView::skippedSymbol);
         }},
        {"tray New Dock button",
         [](const Windows& w) -> QWidget* {
             return withText<QPushButton>(*w.popover, QString::fromUtf8(MenuBarView::newDockTitle));
         }},
        {"tray Settings button",
         [](const Windows& w) -> QWidget* {
             return withText<QPushButton>(*w.popover, QString::fromUtf8(MenuBarView::settingsTitle));
         }},
        {"tray Quit button",
         [](const Windows& w) -> QWidget* {
             return withText<QPushButton>(*w.popover, QString::fromUtf8(MenuBarView::quitTitle));
         }},
        {"tray remove-dock button",
         [](const Windows& w) -> QWidget* {
             return w.popover->findChild<QPushButton*>(QStringLiteral("MenuBarRemoveDock"));
         }},
        {"shelf popover row button",
         [](const Windows& w) -> QWidget* { return w.shelf->findChild<QToolButton*>(); }},
        // Its icons are the icon theme's, in no colour of the palette: the popover as a whole.
        {"folder popover", [](const Windows& w) -> QWidget* { return w.folder.get(); }},
        {"hovered widget tile", [](const Windows& w) -> QWidget* { return w.hoveredTile.get(); }},
        {"tint well",
         [](const Windows& w) -> QWidget* {
             return w.docks->findChild<QPushButton*>(QStringLiteral("TintWell"));
         }},
        {"dock editor header divider",
         [](const Windows& w) -> QWidget* {
             auto* editor = w.docks->findChild<QWidget*>(QStringLiteral("DockEditor"));
             // Direct children only: a line inside one of the editor's cards must not be taken for
             // the header's divider.
             for (auto* line : editor != nullptr
                                   ? editor->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)
                                   : QList<QFrame*>()) {
                 if (line->frameShape() == QFrame::HLine) {
                     return line;
                 }
             }
             return nullptr;
         }},
    };
    // What a part shows: its commonest colour and the one that stands out most from the window.
    const auto looks = [&](const Windows& windows, const Part& part) {
        QWidget* widget = part.find(windows);
        EXPECT_NE(widget, nullptr) << part.name;
        // A lambda that returns a value cannot use ASSERT. The missing part is reported above, and
        // a pair of invalid colours goes back; two such pairs compare as equal, so that report is
        // what fails the test.
        if (widget == nullptr) {
            return std::pair<QColor, QColor>();
        }
        const QImage image = widget->grab().toImage();
        // Two colours, because one alone could hide a stale part: a fill may follow the palette
        // while the title or symbol on it keeps its old colour, or the other way round.
        return std::pair(commonestColour(image, image.rect()),
                         strongestInk(image, image.rect(), widget->palette().color(QPalette::Window)));
    };
    // The order is the test itself: open a set, switch, let it settle, then open another. The
    // first set had to repaint itself, while the second was built in the new palette and serves as
    // the model.
    const Windows before = open();
    ScopedPalette other{!dark()};
    settle();
    const Windows fresh = open();
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        const auto [switchedFill, switchedInk] = looks(before, part);
        const auto [freshFill, freshInk] = looks(fresh, part);
        // Compared with a fresh control and not with a named palette colour, so the test needs no
        // knowledge of how each control mixes its colours.
        EXPECT_LT(distance(switchedFill, freshFill), 30)
            << switchedFill.name().toStdString() << " where a fresh one shows "
            << freshFill.name().toStdString();
        EXPECT_LT(distance(switchedInk, freshInk), 30)
            << switchedInk.name().toStdString() << " where a fresh one shows "
            << freshInk.name().toStdString();
    }
    // The pictures are of the set that went through the switch, the one that can be wrong here.
    test::keepScreenshot(before.presets->grab().toImage(), shot("settings-presets-after-switch"));
    test::keepScreenshot(before.snap->grab().toImage(), shot("settings-snap-after-switch"));
    test::keepScreenshot(before.docks->grab().toImage(), shot("settings-docks-editor-after-switch"));
    test::keepScreenshot(before.popover->grab().toImage(), shot("tray-popover-buttons-after-switch"));
    test::keepScreenshot(before.shelf->grab().toImage(), shot("shelf-popover-after-switch"));
    test::keepScreenshot(before.folder->grab().toImage(), shot("folder-popover-after-switch"));
}

// The line above "Clear All" is the faint mid-tone hairline of every other divider, not a sunken
// line whose light edge shines on a dark palette.
TEST_P(ViewsDrawingTest, theShelfPopoversDividerIsTheFaintMidToneLine) {
    DockItem shelf(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt);
    shelf.children.push_back(
        DockItem(DockItem::Kind::file(Url::fileUrl("/etc/hostname")), std::nullopt, std::nullopt));
    // Declared before the popover that is given its address, so it outlives it.
    ShelfWidgetView view(shelf, DockStyle::defaultStyle(), DockEdge::bottom, [](const DockItem&) {});
    ShelfPopover popover(nullptr);
    popover.setView(&view);
    popover.show();
    settle();
    QFrame* line = nullptr;
    for (auto* frame : popover.findChildren<QFrame*>()) {
        // Chosen by shape, because labels are frames too and findChildren returns them along with
        // the line.
        if (frame->frameShape() == QFrame::HLine) {
            line = frame;
        }
    }
    ASSERT_NE(line, nullptr);
    const QImage image = popover.grab().toImage();
    test::keepScreenshot(image, shot("shelf-popover"));
    const QColor ink =
        strongestInk(image, frameIn(*line, popover), popover.palette().color(QPalette::Window));
    // A line with a light edge would give that edge as its strongest ink on a dark window, and
    // land far from the mid tone.
    EXPECT_LT(distance(ink, popover.palette().color(QPalette::Mid)), 30)
        << ink.name().toStdString() << " where the mid tone is "
        << popover.palette().color(QPalette::Mid).name().toStdString();
}

TEST_P(ViewsDrawingTest, theTrayPopoverScrollsItsDocksAndPresetsAndKeepsItsFixedPartsWhole) {
    // With the nineteen docks of the loop this makes twenty, more than the popover's fixed height
    // can hold. This one's name is also too long for its row.
    shell.registry.addDock(DockConfiguration({.name = "Project Alpha Development Tools and Utilities Dock"}));
    for (int dock = 2; dock <= 20; ++dock) {
        shell.registry.addDock(DockConfiguration({.name = "Dock " + std::to_string(dock)}));
    }
    for (const char* name : {"Coding", "Music", "Writing", "Design", "Travel", "Games"}) {
        shell.registry.addPreset(DockPreset({.name = name}));
    }
    const QFont desktop = QApplication::font();
    // Puts the font back on leaving the test, also when an assertion ends it early; the fixture
    // does not restore fonts.
    const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
    // A larger font makes each row taller, so the fixed parts are under more pressure at 12 points
    // than at 10. The popover is built anew for each size, after the font is set.
    for (const int points : {10, 12}) {
        SCOPED_TRACE(points);
        QFont font = desktop;
        font.setPointSize(points);
        QApplication::setFont(font);
        const auto popover = shell.popover();
        popover->show();
        settle();
        test::keepScreenshot(
            popover->grab().toImage(),
            shot(QStringLiteral("tray-popover-20-docks-%1pt").arg(points).toUtf8().constData()));
        // The popover keeps this size however many docks there are and whatever the font, so the
        // space has to come from the lists.
        EXPECT_EQ(popover->size(), QSize(260, 400));
        const QRect inside = popover->rect();
        // The fixed parts show whole, each at its natural height.
        for (const QString& title :
             {QStringLiteral("New Dock…"), QStringLiteral("Settings…"), QStringLiteral("Quit Korvane")}) {
            SCOPED_TRACE(title.toStdString());
            QPushButton* button = withText<QPushButton>(*popover, title);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(inside.contains(frameIn(*button, *popover)));
            EXPECT_GE(button->height(), button->sizeHint().height());
            // A frame inside the popover is not enough, as a parent could still clip the button;
            // the visible region shows that no part of it is cut off.
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect());
        }
        QLabel* brand = withText<QLabel>(*popover, QStringLiteral("Zarvel"));
        ASSERT_NE(brand, nullptr);
        EXPECT_GE(brand->height(), brand->sizeHint().height());
        // The docks and the presets scroll; their rows keep their height.
        const auto lists = popover->findChildren<QScrollArea*>(QStringLiteral("MenuBarRows"));
        ASSERT_EQ(lists.size(), 2);
        // A scroll bar's maximum above zero means that the rows are taller than the area showing
        // them.
        EXPECT_GT(lists[0]->verticalScrollBar()->maximum(), 0) << "the docks scroll";
        for (auto* remove : popover->findChildren<QPushButton*>(QStringLiteral("MenuBarRemoveDock"))) {
            // Rows pressed together to fit would defeat the scrolling, so each must keep at least
            // its natural height, also when scrolled out of view.
            EXPECT_GE(remove->height(), remove->sizeHint().height());
        }
        for (auto* preset : popover->findChildren<QPushButton*>(QStringLiteral("MenuBarPresetRow"))) {
            EXPECT_GE(preset->height(), preset->minimumSizeHint().height());
        }
        // The long name is cut with an ellipsis, not mid-letter.
        ElidedLabel* name = nullptr;
        for (auto* label : popover->findChildren<QLabel*>()) {
            auto* elided = dynamic_cast<ElidedLabel*>(label);
            if (elided != nullptr && elided->fullText().startsWith(QStringLiteral("Project Alpha"))) {
                name = elided;
            }
        }
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text().endsWith(QStringLiteral("…"))) << name->text().toStdString();
        // The shortened text, ellipsis included, has to fit the label's width, or its end would be
        // clipped after all.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
    }
}

TEST_P(ViewsDrawingTest, pickersTooNarrowForTheirEntryEndItInAnEllipsisNotMidLetter) {
    QTemporaryDir data;
    test::SettingsWindowHarness settings{shell.platform, data.path().toStdString()};
    settings.registry.addDock(
        DockConfiguration({.name = "Project Alpha Development Tools and Utilities Dock"}));
    const QFont desktop = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
    QFont font = desktop;
    font.setPointSize(12);
    // Set before the window is built, so the pickers are made and laid out with the larger font.
    QApplication::setFont(font);
    const auto window = settings.open(SettingsView::Section::docks);
    window->show();
    window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
    settle();
    for (const QString& name : {QStringLiteral("DockPicker"), QStringLiteral("Shape")}) {
        SCOPED_TRACE(name.toStdString());
        auto* picker = window->findChild<QComboBox*>(name);
        ASSERT_NE(picker, nullptr);
        const QImage image = picker->grab().toImage();
        test::keepScreenshot(image, shot(("picker-" + name.toStdString() + "-12pt").c_str()));
        QStyleOptionComboBox option;
        // Copies the picker's state, font and rectangle into the option, from which the style then
        // works out the area left for the text beside the arrow.
        option.initFrom(picker);
        const QRect field = picker->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                            QStyle::SC_ComboBoxEditField, picker);
        // The condition that makes the case worth testing: an entry that fits would leave the
        // checks below nothing to show.
        ASSERT_GT(picker->fontMetrics().horizontalAdvance(picker->currentText()), field.width())
            << "the entry is wider than the picker";
        // Text cut by the field runs into its edge; an ellipsis ends before it.
        const QColor face = commonestColour(image, field);
        const QRect ink = inkBounds(image, field, face);
        ASSERT_TRUE(ink.isValid());
        // Rules out a picker that shows nothing but the ellipsis or a few letters.
        EXPECT_GT(ink.width(), field.width() / 2);
        // Leaves at least two clear columns: with the field's last column at 99 the ink may reach
        // 97 at most.
        EXPECT_LT(ink.right(), field.right() - 1);
    }
}

TEST_P(ViewsDrawingTest, settingsControlsStandOutInBothSchemes) {
    QTemporaryDir data;
    test::SettingsWindowHarness settings{shell.platform, data.path().toStdString()};
    DockConfiguration dock({.name = "Work"});
    // Turned off so that the check box below starts unchecked, the state in which its outline is
    // all there is to see.
    dock.style.bounceOnLaunch = false;
    settings.registry.addDock(dock);
    const auto window = settings.open(SettingsView::Section::docks);
    window->show();
    window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
    settle();
    const QColor card = window->palette().color(QPalette::Base);
    const auto contrast = [](const QColor& a, const QColor& b) {
        return Color::lightnessContrast(color(a), color(b));
    };

    // The chosen segment is filled apart from the others, its title readable on it.
    for (const char* picker : {"Screen Edge", "Background"}) {
        SCOPED_TRACE(picker);
        QWidget* segments = window->findChild<QWidget*>(QString::fromUtf8(picker));
        ASSERT_NE(segments, nullptr);
        const QImage image = segments->grab().toImage();
        test::keepScreenshot(image, shot(picker));
        // The loop leaves the checked segment's fill in one variable and that of the last
        // unchecked segment in the other.
        QColor chosen;
        QColor other;
        QPushButton* chosenSegment = nullptr;
        for (auto* segment : segments->findChildren<QPushButton*>()) {
            // Three pixels in from each side, so that the border and the neighbouring segment do
            // not count towards the fill.
            const QRect frame = frameIn(*segment, *segments).adjusted(3, 3, -3, -3);
            (segment->isChecked() ? chosen : other) = commonestColour(image, frame);
            if (segment->isChecked()) {
                chosenSegment = segment;
            }
        }
        ASSERT_NE(chosenSegment, nullptr);
        EXPECT_GE(contrast(chosen, other), Color::minimumShapeContrast)
            << chosen.name().toStdString() << " against " << other.name().toStdString();
        // The title's ink is searched for against the segment's own fill, not the window, since
        // that fill is what it is read on.
        const QColor title =
            strongestInk(image, frameIn(*chosenSegment, *segments).adjusted(3, 3, -3, -3), chosen);
        EXPECT_GE(contrast(title, chosen), Color::minimumTextContrast);
    }

    // An unchecked box shows its outline on the card.
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("Bounce on Launch"));
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->isChecked());
    QStyleOptionButton option;
    option.initFrom(box);
    // The style's rectangle for the box alone. Without it, the strongest ink would be the label's
    // text beside the box, and a faint outline would go unnoticed.
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage boxImage = box->grab().toImage();
    test::keepScreenshot(boxImage, shot("unchecked-box"));
    // Half a unit below the limit is let through, as a thin outline's pixels can be a little paler
    // than the colour it is drawn in.
    EXPECT_GE(contrast(strongestInk(boxImage, indicator, card), card), Color::minimumShapeContrast - 0.5);

    // A field's placeholder reads as text: the dock's name, and a Window Snap layout's.
    const auto expectReadablePlaceholder = [&](QLineEdit* edit) {
        // The lambda makes its own null check, so a field that was not found fails here without
        // being used.
        ASSERT_NE(edit, nullptr);
        SCOPED_TRACE(edit->placeholderText().toStdString());
        // A line edit draws its placeholder only while it is empty; with text in it, the contrast
        // measured would be the text's.
        ASSERT_TRUE(edit->text().isEmpty());
        const QColor field = edit->palette().color(QPalette::Base);
        const QImage image = edit->grab().toImage();
        test::keepScreenshot(image, shot(("placeholder-" + edit->placeholderText().toStdString()).c_str()));
        // Four pixels off each side leave out the field's frame, which could be stronger than a
        // faint placeholder and pass in its place.
        EXPECT_GE(contrast(strongestInk(image, image.rect().adjusted(4, 4, -4, -4), field), field),
                  Color::minimumTextContrast - 0.5);
    };
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("DockName"));
    ASSERT_NE(name, nullptr);
    // The dock's name fills this field, so it is emptied to bring the placeholder out.
    name->clear();
    expectReadablePlaceholder(name);
    // The same window moves on to another section, and the layout field is looked up only after
    // that section has settled.
    test::SettingsWindowHarness::selectSection(*window, QStringLiteral("Window Snap"));
    settle();
    QLineEdit* layoutName = nullptr;
    for (auto* edit : window->findChildren<QLineEdit*>()) {
        if (edit->placeholderText() == QStringLiteral("Layout name")) {
            layoutName = edit;
        }
    }
    expectReadablePlaceholder(layoutName);
}

} // namespace
} // namespace korvane
