/*
 * Draws dock bars into images and checks their pixels, row geometry, animation and repaints. The
 * fixture puts a configuration in the bar and waits for its icons; tests then read the current
 * layout to learn where to look and the rendered image to see what is there. Input is sent as Qt
 * events straight to the row widgets. Tests that edit or remove items register the dock first, and
 * a changed record is shown again to reach the bar. An animation counts as settled when the frame
 * timer stops.
 */
#include "EventLoopWait.hpp"
#include "Screenshots.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Views/ClockWidget.hpp"
#include "Views/DockBarHarness.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockItemWidget.hpp"
#include "Views/DockWidgetHostWidget.hpp"
#include "Views/DorezOrozView.hpp"
#include "Views/MochlingWidget.hpp"
#include "Views/ShelfPopover.hpp"
#include "Views/ShelfWidget.hpp"
#include "Views/ShellViewsHarness.hpp"
#include "Views/SystemColor.hpp"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace korvane {
namespace {

using test::waitUntil;

QPointF qPoint(const Point& point) {
    return {point.x, point.y};
}

QRectF qRect(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// A dock bar widget drawing the view of one dock, offscreen, with the desktop host's icons.
class DockBarWidgetTest : public ::testing::Test, protected test::DockBarHostHarness {
protected:
    // A bottom dock: an application whose desktop entry names a plain red icon, with a count
    // badge, and a folder.
    DockConfiguration dock() {
        // Unpinned running applications stay off so that rows match items by index: row 0 is the
        // red application and row 1 the folder. The tests rely on those numbers.
        return DockConfiguration({
            .name = "Work",
            .showUnpinnedRunningApps = false,
            .items = {DockItem(DockItem::Kind::app(Url::fileUrl(redApplicationEntry())), std::nullopt,
                               std::nullopt, 3),
                      DockItem(DockItem::Kind::file(Url::fileUrl("/usr/share", true)), std::nullopt,
                               std::nullopt)},
        });
    }

    // Returns void because gtest's ASSERT macros leave the function with a plain return; a failed
    // wait ends show() and not the test that called it.
    void show(const DockConfiguration& config) {
        showInBar(config);
        // Icons are resolved on a later turn of the loop.
        ASSERT_TRUE(waitUntil([&] {
            // The layout is fetched again on every try. At least one row is required, so an empty
            // dock would never pass this wait; the test of an empty dock calls showInBar directly.
            const auto& rows = bar_.currentLayout().rows;
            return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const DockBarLayout::Row& row) {
                // Widget rows have no cell: their widgets draw themselves; separators have no icon.
                return row.separator || row.widgetTile || (row.cell && !row.cell->icon.isEmpty());
            });
        }));
    }

    QImage render() {
        // Stored premultiplied, but pixelColor gives back the unmultiplied colour, so a
        // translucent fill can be compared with a palette colour directly.
        QImage image(bar_.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents; without this fill the alpha read from the image
        // would mean nothing.
        image.fill(Qt::transparent);
        // The window behind the bar is transparent: only the bar and its rows draw.
        bar_.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Kept for a person to look at.
        test::keepScreenshot(image, QString(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                        ".png");
        // The kept copy is named after the running test alone, so a test that renders several
        // times keeps its last image.
        return image;
    }

    // Refers into the current layout, so a value needed after a refresh has to be copied first. An
    // index out of range throws instead of reading past the rows.
    const DockBarLayout::Row& row(std::size_t index) const { return bar_.currentLayout().rows.at(index); }

    // The bar's descendants of one widget class (these classes have no meta-object of their own,
    // so findChildren cannot tell them apart).
    template <class T> std::vector<T*> descendants() {
        std::vector<T*> found;
        for (auto* widget : bar_.findChildren<QWidget*>()) {
            if (auto* typed = dynamic_cast<T*>(widget)) {
                found.push_back(typed);
            }
        }
        return found;
    }

    // Finds the widget that takes the events for a layout row, by the ID they share; null when no
    // widget has that ID.
    DockItemWidget* rowWidget(const std::string& id) {
        for (auto* widget : descendants<DockItemWidget>()) {
            if (widget->rowID() == id) {
                return widget;
            }
        }
        return nullptr;
    }
};

TEST_F(DockBarWidgetTest, drawsTheTranslucentChromeTheIconsAndTheBadge) {
    show(dock());
    const QImage image = render();
    const DockBarLayout& layout = bar_.currentLayout();

    // The default style: the popover material, the window colour at 0.78 opacity.
    const QRectF bar = qRect(layout.barFrame);
    // Near the bar's lower edge, clear of the icons. This colour is checked as the chrome and then
    // serves as the background that the icon pixels are measured against.
    const QColor fill = image.pixelColor(QPointF(bar.center().x(), bar.bottom() - 3).toPoint());
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    EXPECT_NEAR(fill.alphaF(), 0.78, 0.06);
    EXPECT_NEAR(fill.redF(), window.redF(), 0.06);

    // The application's own icon, and the folder's icon, unlike the bar around it.
    const QColor icon = image.pixelColor(qRect(row(0).cell->iconFrame).center().toPoint());
    EXPECT_GT(icon.red(), 240);
    EXPECT_LT(icon.green(), 20);
    // Counts pixels whose red and blue together differ from the chrome by more than 60. On a
    // chrome of (239, 239, 239) a pure red pixel differs by 16 + 239 = 255 and counts. More than a
    // tenth must do so: for an icon of 48 by 48, over 230 of 2304 pixels.
    for (std::size_t index = 0; index < layout.rows.size(); ++index) {
        const QRect icon = qRect(row(index).cell->iconFrame).toRect();
        int drawn = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
            for (int x = icon.left(); x <= icon.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                drawn +=
                    std::abs(pixel.red() - fill.red()) + std::abs(pixel.blue() - fill.blue()) > 60 ? 1 : 0;
            }
        }
        EXPECT_GT(drawn, icon.width() * icon.height() / 10) << "row " << index;
    }

    // The count badge: red, up and to the right of the first icon.
    ASSERT_TRUE(row(0).cell->badgeText);
    // Inside the capsule beside its digit, past the icon's corner.
    const QPointF badge = qPoint(row(0).cell->badgeTopTrailing) + QPointF(-3, 4);
    const QColor red = image.pixelColor(badge.toPoint());
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 80);
}

TEST_F(DockBarWidgetTest, withoutACompositorTheChromeIsOpaqueAndOnlyWhatIsDrawnIsKept) {
    show(dock());
    // Stands in for a screen without a compositor. Other tests use it too, so that the colours
    // they read are not blended with what lies behind the bar.
    bar_.setOpaque(true);
    const QImage image = render();
    const QRectF bar = qRect(bar_.currentLayout().barFrame);
    EXPECT_EQ(image.pixelColor(QPointF(bar.center().x(), bar.bottom() - 3).toPoint()).alpha(), 255);

    EXPECT_TRUE(bar_.drawnRegion().contains(bar.center().toPoint()));
    EXPECT_FALSE(bar_.drawnRegion().contains(QPoint(1, 1))) << "the room above the bar shows the desktop";
    EXPECT_EQ(bar_.inputRegion(), QRegion(bar_.rect()))
        << "the bar and the room above it for magnified icons take the pointer, though only the bar is drawn";
}

TEST_F(DockBarWidgetTest, underADarkSystemALightThemesBarIsDrawnInTheLightScheme) {
    // The palette belongs to the whole application, so it is saved here and put back at the end;
    // otherwise later tests in the process would run dark. A failed wait inside show() still
    // reaches that last line.
    const QPalette system = QGuiApplication::palette();
    QPalette dark = system;
    dark.setColor(QPalette::Window, QColor(32, 32, 32));
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
    struct Case {
        const char* theme;
        bool light;
    };
    // One theme that keeps its light scheme and one that follows the system. The dark window
    // colour (32, 32, 32) has a gray of 32, well below the bound of 80, while the light scheme has
    // to exceed 180.
    for (const Case c : {Case{"porcelain", true}, Case{"classic-macos", false}}) {
        DockConfiguration config = dock();
        config.style.colorThemeID = c.theme;
        show(config);
        bar_.setOpaque(true);
        const QImage image = render();
        const QRectF bar = qRect(bar_.currentLayout().barFrame);
        const int gray = qGray(image.pixel(QPointF(bar.center().x(), bar.bottom() - 3).toPoint()));
        if (c.light) {
            EXPECT_GT(gray, 180) << c.theme << ": the material in the light scheme";
        } else {
            EXPECT_LT(gray, 80) << c.theme << ": the material as the system draws it";
        }
    }
    QGuiApplication::setPalette(system);
}

TEST_F(DockBarWidgetTest, anOpenBarsSystemColoursFollowTheDesktopTurningLightOrDark) {
    // The classic theme leaves its separators to the system's text colour.
    DockConfiguration config = dock();
    // Placed between the application and the folder, so the separator has an icon on either side.
    config.items.insert(config.items.begin() + 1,
                        DockItem(DockItem::Kind::separator(), std::nullopt, std::nullopt));
    // Renders anew at each call and samples the middle of the first separator. Without one it
    // records a failure and returns an invalid colour, so the test goes on to its end.
    const auto separatorPixel = [&] {
        const QImage image = render();
        for (const auto& row : bar_.currentLayout().rows) {
            if (row.separator) {
                return image.pixelColor(qRect(row.frame).center().toPoint());
            }
        }
        ADD_FAILURE() << "no separator";
        return QColor();
    };
    // The two palettes nest: the dark one is declared later, so it is destroyed before this one.
    test::ScopedPalette light{false};
    show(config);
    bar_.setOpaque(true);
    const QColor before = separatorPixel();
    test::ScopedPalette dark{true};
    // The desktop's widgets all hear of the new palette on this turn.
    QCoreApplication::processEvents();
    // A second turn, for work that the first one may have queued.
    QCoreApplication::processEvents();
    // There is no show() since the palette changed: the bar already open has to pick up the new
    // colour by itself.
    const QColor switched = separatorPixel();
    EXPECT_NE(switched, before);
    // As a bar made under the dark palette draws it.
    show(config);
    // A difference from the old colour would pass for any change; equality with a bar rebuilt
    // under the dark palette shows that it changed to the right one.
    EXPECT_EQ(separatorPixel(), switched);
}

// An empty dock's ⊞ and its "Drop apps here" read on the bar in either scheme: the symbol as a
// symbol (3:1), the text as secondary text (4.5:1 at least), measured on the bar drawn where
// nothing blends it.
TEST_F(DockBarWidgetTest, anEmptyDocksSymbolAndTextReadOnTheBarInEitherScheme) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const test::ScopedPalette palette{dark};
        showInBar(DockConfiguration({.name = "Empty", .showUnpinnedRunningApps = false}));
        bar_.setOpaque(true);
        ASSERT_TRUE(bar_.currentLayout().emptyState);
        const QImage image = render();
        // Clipped to the image, since the loops below read every pixel of this rectangle.
        const QRect frame = qRect(bar_.currentLayout().emptyState->frame).toRect() & image.rect();
        // One pixel in from the corner, taken as bare bar; ink and contrast are both measured
        // against it.
        const QColor bar = image.pixelColor(frame.topLeft() + QPoint(1, 1));
        // The channel differences are summed, and a sum of 6 is still background: on (240, 240,
        // 240), a pixel of (238, 238, 238) is not ink and (237, 238, 238), with 7, is.
        const auto inked = [&](int x, int y) {
            const QColor pixel = image.pixelColor(x, y);
            return std::abs(pixel.red() - bar.red()) + std::abs(pixel.green() - bar.green()) +
                       std::abs(pixel.blue() - bar.blue()) >
                   6;
        };
        // The symbol and the text: the first and the last band of rows with ink, and the pixel of
        // each that stands out most.
        std::vector<std::pair<int, int>> bands;
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            bool any = false;
            for (int x = frame.left(); x <= frame.right() && !any; ++x) {
                any = inked(x, y);
            }
            // A row with ink opens a new band unless the last band ended on the row just above.
            // Ink on rows 10 to 14 and 20 to 22 gives (10, 14) and (20, 22), as row 20 finds 14
            // and not 19. Text may form several bands, hence the use of the first and the last.
            if (any && (bands.empty() || bands.back().second != y - 1)) {
                bands.emplace_back(y, y);
            } else if (any) {
                bands.back().second = y;
            }
        }
        ASSERT_GE(bands.size(), 2U) << "the symbol above the text";
        const auto strongest = [&](std::pair<int, int> band) {
            // Equal colours have a contrast ratio of 1, the lowest there is. The maximum is taken
            // because the smoothed edges of glyphs blend into the bar and would pull an average
            // down.
            double most = 1;
            for (int y = band.first; y <= band.second; ++y) {
                for (int x = frame.left(); x <= frame.right(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    most =
                        std::max(most, Color::contrastRatio({pixel.redF(), pixel.greenF(), pixel.blueF(), 1},
                                                            {bar.redF(), bar.greenF(), bar.blueF(), 1}));
                }
            }
            return most;
        };
        // Within a fiftieth: the pixels hold the colour to a 255th of each component.
        EXPECT_GE(strongest(bands.front()), SystemColor::minimumSymbolContrast * 0.98) << "the symbol";
        // The allowance lowers a required 4.5 to 4.41.
        EXPECT_GE(strongest(bands.back()),
                  SystemColor::minimumSecondaryTextContrast(dark ? ColorScheme::dark : ColorScheme::light) *
                      0.98)
            << "the text";
    }
}

TEST_F(DockBarWidgetTest, aHoveredIconGrowsUntilItSettlesThenTheFrameTimerStops) {
    show(dock());
    EXPECT_FALSE(bar_.isFrameTimerRunning());
    // Copied before the pointer enters, as the layout's own value changes while the icon grows.
    const double side = row(0).cell->iconFrame.size.width;

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(rowWidget(row(0).id), &enter);
    // Brings the hover into the layout now, so that the timer can be checked without waiting for a
    // turn of the loop.
    bar_.refresh();
    EXPECT_TRUE(bar_.isFrameTimerRunning());
    ASSERT_TRUE(waitUntil([&] { return !bar_.isFrameTimerRunning(); }));

    const Rect grown = row(0).cell->iconFrame;
    // Compared only once the timer has stopped, when the growth is complete: a side of 48 at a
    // magnification of 1.5 would have to end within half a pixel of 72.
    EXPECT_NEAR(grown.size.width, side * dock().style.magnification, 0.5);
    // The grown icon keeps the pointer where it reaches past the bar.
    EXPECT_TRUE(bar_.inputRegion().contains(QPointF(grown.midX(), grown.minY() + 1).toPoint()));
    // Coordinates grow downward, so a smaller top means that the icon reaches above the bar.
    EXPECT_LT(grown.minY(), bar_.currentLayout().barFrame.minY());
}

TEST_F(DockBarWidgetTest, rowsLeftAfterARemovalSlideBackOnTheFrameTimerWithTheWidgetsTile) {
    const auto widget = [](DockWidget w) {
        return DockItem(DockItem::Kind::widget(w), std::nullopt, std::nullopt);
    };
    DockConfiguration config = dock();
    config.items.push_back(widget(DockWidget::shelf()));
    registry_.addDock(config);
    show(config);
    EXPECT_FALSE(bar_.isFrameTimerRunning());
    // The shelf is row 2 now and row 1 once the first item is gone, so it is followed by its ID.
    const std::string shelfID = row(2).id;

    config.items.erase(config.items.begin());
    registry_.updateDock(config);
    show(config);
    ASSERT_EQ(row(1).id, shelfID);
    EXPECT_TRUE(bar_.isFrameTimerRunning());
    // The frame is already the row's final place and the offset is what remains of the slide. A
    // frame at 60 with an offset of 24 is drawn at 84 and reaches 60 as the offset falls to 0.
    EXPECT_GT(row(1).offset.width, 0) << "drawn where it was, sliding back";
    // The child widget has to be moved along with the drawn row; the tolerance of 1 covers its
    // whole-pixel geometry.
    EXPECT_NEAR(rowWidget(shelfID)->geometry().left(), row(1).frame.minX() + row(1).offset.width, 1)
        << "the tile's row moves with the slide";
    ASSERT_TRUE(waitUntil([&] { return !bar_.isFrameTimerRunning(); }));
    EXPECT_EQ(row(1).offset.width, 0);
    EXPECT_NEAR(rowWidget(shelfID)->geometry().left(), row(1).frame.minX(), 1);
}

TEST_F(DockBarWidgetTest, aWidgetRowsDropRingGoesRoundItsTileOverTheWidget) {
    DockConfiguration config = dock();
    config.items.push_back(DockItem(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt));
    registry_.addDock(config);
    show(config);
    host_.show();
    // The reference for the comparison: nothing but the drop target changes between this image and
    // the next.
    const QImage plain = render();
    // The target is set on the view, and the refresh carries it into the layout that the ring is
    // drawn from.
    view_->setDropTargetRow(row(2).id);
    bar_.refresh();
    ASSERT_TRUE(row(2).dropRing);
    const QImage ringed = render();
    const Rect tile = *row(2).widgetTile;
    // The casts truncate, so an edge at 10.0 plus 0.5 picks pixel 10, the first one inside the
    // tile.
    const auto changed = [&](double x, double y) {
        const QPoint at(static_cast<int>(x), static_cast<int>(y));
        return plain.pixel(at) != ringed.pixel(at);
    };
    EXPECT_TRUE(changed(tile.midX(), tile.minY() + 0.5)) << "on the tile's top edge";
    EXPECT_TRUE(changed(tile.minX() + 0.5, tile.midY())) << "on the tile's left edge";
    EXPECT_FALSE(changed(tile.midX(), row(2).frame.minY())) << "not on the slot's edge";
    EXPECT_FALSE(changed(tile.midX(), tile.midY())) << "the tile's content stays";
}

TEST_F(DockBarWidgetTest, anAltClickRemovesTheItemFromTheDock) {
    const DockConfiguration config = dock();
    // The click acts on the registry's record, so the dock has to be there and not only in the
    // bar.
    ASSERT_TRUE(registry_.addDock(config));
    show(config);
    DockItemWidget* first = rowWidget(row(0).id);
    ASSERT_NE(first, nullptr);

    const QPointF inside(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inside, first->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::AltModifier);
    // A release lists no button as still held, while the press lists the left one. Both events sit
    // at the same point, so having them alive together does no harm here.
    QMouseEvent release(QEvent::MouseButtonRelease, inside, first->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::AltModifier);
    QCoreApplication::sendEvent(first, &press);
    QCoreApplication::sendEvent(first, &release);

    ASSERT_EQ(registry_.docks->size(), 1U);
    const auto& items = registry_.docks->front().items;
    ASSERT_EQ(items.size(), 1U);
    // The folder is what remains, so it was the clicked application that went.
    EXPECT_EQ(items.front().id(), config.items[1].id());
}

TEST_F(DockBarWidgetTest, anIconDraggedAlongTheDockAndLetGoSpringsBackAndTheFramesStop) {
    const DockConfiguration config = dock();
    ASSERT_TRUE(registry_.addDock(config));
    show(config);
    DockItemWidget* first = rowWidget(row(0).id);
    ASSERT_NE(first, nullptr);

    // Along the bottom dock, not toward its edge: nothing is removed. Each event is made just
    // before it is sent: events alive at once share their pointer's position.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, first->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(first, &event);
    };
    send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    // Qt reports a drag as a move caused by no button with the left one held. From x 10 to x 40
    // the icon has to shift by 30.
    send(QEvent::MouseMove, {40, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(row(0).offset.width, 30, 0.5) << "the icon follows the pointer";
    send(QEvent::MouseButtonRelease, {40, 10}, Qt::LeftButton, Qt::NoButton);
    // The release starts the return; the refresh lets the bar take it up before the timer is
    // checked.
    bar_.refresh();

    EXPECT_TRUE(first->isReturning());
    EXPECT_TRUE(bar_.isFrameTimerRunning());
    ASSERT_TRUE(waitUntil([&] { return !bar_.isFrameTimerRunning(); }));
    EXPECT_FALSE(first->isReturning());
    EXPECT_EQ(registry_.docks->front().items.size(), 2U);
}

TEST_F(DockBarWidgetTest, widgetRowsShowTheirWidgetsOnTheirTilesWhichTickOnlyWhileShown) {
    using Format = DockWidget::ClockConfiguration::Format;
    const auto widget = [](DockWidget w) {
        return DockItem(DockItem::Kind::widget(w), std::nullopt, std::nullopt);
    };
    DockConfiguration config(
        {.name = "Widgets",
         .showUnpinnedRunningApps = false,
         .items = {widget(DockWidget::clock({Format::digital24, true, true, "UTC"})),
                   widget(DockWidget::shelf()),
                   widget(DockWidget::pet({DockWidget::PetConfiguration::Species::cat, "Pimlo"}))}});
    registry_.addDock(config);
    show(config);
    // The tickers checked below run only while the host window is visible.
    host_.show();
    for (const auto& row : bar_.currentLayout().rows) {
        const auto* host = rowWidget(row.id)->widgetHost();
        ASSERT_NE(host, nullptr);
        const QRect tile = qRect(*row.widgetTile).toRect();
        // The host widget's corner is mapped into the bar's coordinates, those of the layout; a
        // pixel of slack allows for rounding.
        const QPoint at = host->mapTo(&bar_, QPoint(0, 0));
        EXPECT_LE((at - tile.topLeft()).manhattanLength(), 1);
        EXPECT_LE(std::abs(host->width() - tile.width()) + std::abs(host->height() - tile.height()), 1);
    }
    ASSERT_EQ(descendants<ClockWidget>().size(), 1u);
    ASSERT_EQ(descendants<MochlingWidget>().size(), 1u);
    ASSERT_EQ(descendants<ShelfWidget>().size(), 1u);
    // Guarded because the last step takes the clock out of the dock: the pointer turns null if the
    // widget is deleted, where a raw one would dangle.
    QPointer<ClockWidget> clock = descendants<ClockWidget>().front();
    auto* pet = descendants<MochlingWidget>().front();
    auto* shelf = descendants<ShelfWidget>().front();
    EXPECT_TRUE(clock->view().ticker().isRunning());
    EXPECT_TRUE(pet->view().ticker().isRunning());
    render();

    // The pet's one accessibility action pets it, as a click does.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pet);
    ASSERT_TRUE(accessible != nullptr && accessible->actionInterface() != nullptr);
    EXPECT_EQ(accessible->actionInterface()->actionNames(), QStringList{"Pet"});
    const QString before = pet->accessibleName();
    accessible->actionInterface()->doAction("Pet");
    EXPECT_EQ(pet->view().mood(), MochlingStore::Mood::happy);
    EXPECT_NE(pet->accessibleName(), before);
    EXPECT_EQ(pet->accessibleName().toStdString(), pet->view().accessibilityLabel())
        << "the name follows the view before the tile is drawn again";

    // A click opens the shelf's popover; a new record (a file staged) keeps it open, listing the file.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), shelf->mapToGlobal(QPointF(4, 4)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(shelf, &release);
    ASSERT_NE(shelf->popover(), nullptr);
    // A copy, as the registry's record changes only through updateDock. Item 1 is the shelf,
    // between the clock and the pet.
    auto staged = registry_.docks->front();
    staged.items[1].children = {
        DockItem(DockItem::Kind::file(Url::fileUrl("/etc/hostname")), std::nullopt, std::nullopt)};
    registry_.updateDock(staged);
    show(staged);
    // Compares pointers: the shelf widget has to survive the new view, since a replacement would
    // lose the open popover.
    EXPECT_EQ(descendants<ShelfWidget>(), std::vector<ShelfWidget*>{shelf})
        << "the same shelf widget, with its popover";
    ASSERT_NE(shelf->popover(), nullptr);
    EXPECT_EQ(shelf->view().files().size(), 1u);
    test::keepScreenshot(shelf->popover()->grab().toImage(), "shelf-popover.png");
    shelf->view().clearAll();
    // Clearing the shelf through its view reaches the registry's record without a call to
    // updateDock here.
    EXPECT_TRUE(registry_.docks->front().items[1].children.empty());

    // Hidden, nothing ticks; a record without the clock takes its widget and its ticks away.
    host_.hide();
    EXPECT_FALSE(clock->view().ticker().isRunning());
    EXPECT_FALSE(pet->view().ticker().isRunning());
    host_.show();
    EXPECT_TRUE(clock->view().ticker().isRunning());
    auto noClock = registry_.docks->front();
    noClock.items.erase(noClock.items.begin());
    // Shown without updating the registry, as the bar draws the configuration it is given.
    show(noClock);
    // The clock may be deleted at once or later; either way it must no longer tick.
    EXPECT_TRUE(clock.isNull() || !clock->view().ticker().isRunning());
    // The hosts of the shelf and the pet remain. The wait allows for a widget that is deleted on a
    // later turn of the loop.
    EXPECT_TRUE(waitUntil([&] { return descendants<DockWidgetHostWidget>().size() == 2; }));
}

// Counts the paint events a widget receives, and keeps what each drew.
class PaintCount final : public QObject {
public:
    // The tests reset this and the areas separately, each clearing the one it checks.
    int count = 0;
    std::vector<QRect> areas;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
            // Qt delivers events of this type as QPaintEvent, which makes the cast valid. The
            // rectangle bounds everything that the event repaints.
            areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        }
        // The base class returns false, so the event goes on to the widget and the bar still
        // paints.
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(DockBarWidgetTest, aDockLaidOutAgainIsDrawnAgainOnlyWhenItsLayoutChanged) {
    DockConfiguration config = dock();
    // Needed for the second half, where an application that is not in the dock has to gain a row.
    config.showUnpinnedRunningApps = true;
    show(config);
    host_.show();
    PaintCount paints;
    bar_.installEventFilter(&paints);
    ASSERT_TRUE(waitUntil([&] { return paints.count > 0; }));
    // Lets paints still pending from the first showing arrive before the count goes back to zero.
    QCoreApplication::processEvents();
    paints.count = 0;

    // What the pool does whenever any application launches, quits or comes to the front.
    bar_.setView(makeView(config));
    // An update only posts its paint, so a turn of the loop has to pass before a count of zero
    // proves anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // Another application starts: the dock shows it beside its items.
    const std::size_t rows = bar_.currentLayout().rows.size();
    runningApps_.runningBundleURLs = std::set<Url>{Url::fileUrl("/usr/bin/xlogo")};
    bar_.setView(makeView(config));
    EXPECT_TRUE(waitUntil([&] { return paints.count > 0; }));
    EXPECT_GT(bar_.currentLayout().rows.size(), rows);
}

TEST_F(DockBarWidgetTest, aPointerOverALongDockDrawsAgainOnlyAroundTheRowItGrows) {
    // 10,000 items in a bar a few dozen long: the middle of them shows.
    std::vector<DockItem> items;
    for (int i = 0; i < 10'000; ++i) {
        items.emplace_back(DockItem::Kind::file(Url::fileUrl("/usr/share", true)), std::nullopt,
                           std::nullopt);
    }
    const DockConfiguration config({.name = "Long", .showUnpinnedRunningApps = false, .items = items});
    view_ = makeView(config);
    const Size panel =
        DockEdgeLayout::panelSize(config, DorezOrozView::metrics(view_->displayRows(), config));
    // Only the height comes from the panel size. The width is held at 2000 so that the dock
    // overflows, which is why showInBar, which takes both, is not used.
    host_.resize(2000, static_cast<int>(panel.height));
    bar_.setGeometry(host_.rect());
    bar_.setView(view_);
    host_.show();
    // The cell is read without a check because the rows here are all files, and those have one.
    ASSERT_TRUE(waitUntil([&] {
        const auto& rows = bar_.currentLayout().rows;
        return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const DockBarLayout::Row& row) {
            return !row.cell->icon.isEmpty();
        });
    }));
    const std::size_t shown = bar_.currentLayout().rows.size();
    EXPECT_LT(shown, 50u);
    EXPECT_EQ(descendants<DockItemWidget>().size(), shown) << "a widget for each row in view alone";

    PaintCount paints;
    bar_.installEventFilter(&paints);
    // Forces a full paint and waits for it, so that the areas recorded after the clear come from
    // the hover alone.
    bar_.update();
    ASSERT_TRUE(waitUntil([&] { return paints.count > 0; }));
    paints.areas.clear();
    // A copy, to compare with the same row once it has grown. The middle row has neighbours on
    // both sides that must not be repainted.
    const DockBarLayout::Row hovered = row(shown / 2);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(rowWidget(hovered.id), &enter);
    // The timer is also stopped before the hover takes effect, so a paint has to have been seen as
    // well.
    ASSERT_TRUE(waitUntil([&] { return !paints.areas.empty() && !bar_.isFrameTimerRunning(); }));
    const QRect grown = qRect(row(shown / 2).cell->iconFrame).toAlignedRect();
    EXPECT_GT(grown.width(), qRect(hovered.cell->iconFrame).width());
    // The grown icon, its badges and the room it grew from: nothing of its neighbours further off.
    const QRect around =
        grown.adjusted(-grown.width() / 2, -grown.height(), grown.width() / 2, grown.height());
    // The allowance is half a width to either side and a full height above and below: an icon
    // grown to 72 by 72 allows 144 by 216.
    for (const QRect& area : paints.areas) {
        EXPECT_TRUE(around.contains(area))
            << area.x() << "," << area.width() << " outside " << around.x() << "," << around.width();
    }
}

} // namespace
} // namespace korvane
