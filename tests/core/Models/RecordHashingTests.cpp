/*
 * Checks that equality and std::hash agree for the model records, so that they can be kept in
 * unordered containers. One test pairs values that are equal but stored differently, such as 0 and
 * -0, and expects equal hashes. The other changes one field at a time in a copy of a base value
 * and expects each result to be told apart from the base and from the other results. Two templates
 * in the fixture do the comparing; the tests only supply values. A field added to a record needs a
 * change of its own in the second test.
 */
#include "Models/DockConfiguration.hpp"
#include "Models/DockPreset.hpp"
#include "Models/PreviewItem.hpp"
#include "SimulatedMac.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace korvane;

namespace {

class RecordHashingTest : public ::testing::Test {
protected:
    SimulatedMac mac;

    // Equality is checked along with the hash because the rule runs one way: equal values must
    // hash equal, or a lookup in an unordered set misses an entry that is there.
    template <class T> static void expectSameHash(const char* what, const T& a, const T& b) {
        EXPECT_EQ(a, b) << what;
        EXPECT_EQ(std::hash<T>{}(a), std::hash<T>{}(b)) << what;
    }

    // `base` and each copy of it with one field changed all stay in one set.
    template <class T>
    static void expectToldApart(const char* what, const T& base,
                                std::initializer_list<std::function<void(T&)>> changes) {
        std::unordered_set<T> set{base};
        std::size_t index = 0;
        for (const auto& change : changes) {
            T changed = base;
            change(changed);
            // Catches a change that assigns the value the base already has. Without it, a changed
            // default would show up only as a wrong set size, with no hint of the cause.
            EXPECT_FALSE(changed == base) << what << ", change " << index++ << " changes nothing";
            set.insert(std::move(changed));
        }
        // Two changes to a point must leave three members. The set merges values only when they
        // compare equal, so a field left out of operator== shrinks it, while two different values
        // that share a hash do not.
        EXPECT_EQ(set.size(), changes.size() + 1) << what;
    }

    static SystemWindow window(Rect frame) {
        return {812, 42, "com.example.editor", "Editor", "Notes", frame, true};
    }
    // The stack holds one child, a clock widget, so that comparing and hashing it has to go down
    // through children, kind, widget and clock settings.
    static DockItem stack() {
        return DockItem(DockItem::Kind::stack("Work"), std::nullopt, std::nullopt, 0,
                        {DockItem(DockItem::Kind::widget(DockWidget::clock(
                                      DockWidget::ClockConfiguration::defaultConfiguration())),
                                  std::nullopt, std::nullopt)});
    }
};

} // namespace

TEST_F(RecordHashingTest, EqualValuesHashEqual) {
    // -0.0 == 0 holds for doubles although their bits differ, so a hash taken from the raw bytes
    // would break the rule for these pairs.
    expectSameHash("a rectangle at -0", CGRectCodable(-0.0, 0, 400, 72), CGRectCodable(0, 0, 400, 72));
    expectSameHash("a point at -0", NormalizedPoint(-0.0, 0.5), NormalizedPoint(0, 0.5));

    DockStyle flatCorners;
    flatCorners.cornerRadius = 0;
    DockStyle negativeZeroCorners = flatCorners;
    negativeZeroCorners.cornerRadius = -0.0;
    expectSameHash("a style with a -0 radius", negativeZeroCorners, flatCorners);

    DockBehavior instant;
    instant.autoHideDelay = 0;
    DockBehavior negativeZero = instant;
    negativeZero.autoHideDelay = -0.0;
    expectSameHash("a behaviour with a -0 delay", negativeZero, instant);

    const DockConfiguration dock({.frame = {0, 80, 400, 72}, .items = {stack()}});
    // Both variants are copies of one dock and not built separately, so they share its id and its
    // modification time. Only the frame's x and the creation time differ, and those only in the
    // sign of zero.
    DockConfiguration moved = dock;
    moved.frame.x = -0.0;
    moved.createdAt = Date(-0.0);
    DockConfiguration atEpoch = dock;
    atEpoch.createdAt = Date(0);
    expectSameHash("a dock at -0, made at -0 s", moved, atEpoch);

    DockPreset preset({.name = "Focus", .appsToLaunch = {Url::fileUrl("/Applications/Mail.app", true)}});
    // The time set at construction is replaced by 0 before copying, so the two presets differ in
    // nothing but the sign of that zero.
    preset.modifiedAt = Date(0);
    DockPreset touchedAtNegativeZero = preset;
    touchedAtNegativeZero.modifiedAt = Date(-0.0);
    expectSameHash("a preset changed at -0 s", touchedAtNegativeZero, preset);

    // A window's frame counts as the area it covers, however its corners are written.
    const SystemWindow upright = window(Rect(0, 0, 100, 50));
    // The corner at (100, 50) with a size of -100 by -50 spans x from 0 to 100 and y from 0 to 50,
    // just like the upright frame. Hashing the four stored numbers would give different results
    // for equal windows, so the hash has to use the same normalised area as the comparison.
    const SystemWindow flipped = window(Rect(100, 50, -100, -50));
    expectSameHash("a window with a negative-width frame", flipped, upright);
    expectSameHash("a window at -0", window(Rect(-0.0, -0.0, 100, 50)), upright);
    // The same rule has to hold one level up, since a card compares and hashes the window it
    // contains.
    expectSameHash("a card of a window with a negative-width frame",
                   PreviewItem::tab(flipped, 2, "Inbox", AXUIElement{9}),
                   PreviewItem::tab(upright, 2, "Inbox", AXUIElement{9}));
}

TEST_F(RecordHashingTest, ValuesThatDifferInOneFieldAreToldApart) {
    // Setting 9 in turn gives (9, 2, 3, 4), (1, 9, 3, 4), (1, 2, 9, 4) and (1, 2, 3, 9), which
    // with the base makes five members.
    expectToldApart<CGRectCodable>("rectangle", {1, 2, 3, 4},
                                   {[](auto& r) { r.x = 9; }, [](auto& r) { r.y = 9; },
                                    [](auto& r) { r.width = 9; }, [](auto& r) { r.height = 9; }});
    expectToldApart<NormalizedPoint>("point", {0.25, 0.75},
                                     {[](auto& p) { p.x = 0.75; }, [](auto& p) { p.y = 0.25; }});

    // There are fourteen changes, one for each value a full style holds, so fifteen members are
    // expected. The new values must differ from the defaults; if a default moves to one of them,
    // choose another value here.
    expectToldApart<DockStyle>(
        "style", DockStyle::defaultStyle(),
        {[](auto& s) { s.iconSize = 48; }, [](auto& s) { s.iconSpacing = 8; },
         [](auto& s) { s.cornerRadius = 4; }, [](auto& s) { s.scale = 2; },
         [](auto& s) { s.shape = DockChromeShape::square; },
         [](auto& s) { s.backgroundStyle = DockStyle::BackgroundStyle::solid; },
         [](auto& s) { s.backgroundMaterial = DockStyle::BackgroundMaterial::menu; },
         [](auto& s) { s.backgroundAlpha = 0.5; }, [](auto& s) { s.colorThemeID = "midnight"; },
         [](auto& s) { s.tintColorHex = "#FF0000"; },
         [](auto& s) { s.showLabels = DockStyle::LabelMode::never; }, [](auto& s) { s.magnification = 1; },
         [](auto& s) { s.bounceOnLaunch = false; }, [](auto& s) { s.showRunningIndicator = false; }});

    expectToldApart<DockBehavior>(
        "behaviour", DockBehavior::defaultBehavior(),
        {[](auto& b) { b.autoHide = true; }, [](auto& b) { b.autoHideDelay = 1; },
         [](auto& b) { b.revealZoneDepth = 4; }, [](auto& b) { b.stayVisibleOnDesktop = false; },
         [](auto& b) { b.collapseMode = DockBehavior::CollapseMode::collapsed; },
         [](auto& b) { b.expandTrigger = DockBehavior::ExpandTrigger::click; },
         [](auto& b) { b.fullScreenVisibility = DockBehavior::FullScreenVisibility::alwaysVisible; }});

    // The base theme must have both a tint and a glow, because resetting an optional that is
    // already empty would change nothing. Its prefersDarkContent must be false for the same
    // reason. If the built-in list is reordered, check that the entry at this index still fits.
    expectToldApart<DockColorTheme>(
        "theme", DockColorTheme::builtIn()[10],
        {[](auto& t) { t.id = "vaporwave-2"; }, [](auto& t) { t.name = "Vapor"; },
         [](auto& t) { t.family = DockColorTheme::Family::neon; },
         [](auto& t) { t.backgroundHex = "#000000"; }, [](auto& t) { t.tintHex.reset(); },
         [](auto& t) { t.borderHex = "#000000"; }, [](auto& t) { t.labelHex = "#000000"; },
         [](auto& t) { t.accentHex = "#000000"; }, [](auto& t) { t.glowHex.reset(); },
         [](auto& t) { t.separatorHex = "#000000"; }, [](auto& t) { t.prefersDarkContent = true; }});

    using Clock = DockWidget::ClockConfiguration;
    using Pet = DockWidget::PetConfiguration;
    // The default clock shows the date but no seconds and has no time zone, so each change here
    // turns one of these around.
    expectToldApart<Clock>("clock", Clock::defaultConfiguration(),
                           {[](auto& c) { c.format = Clock::Format::analog; },
                            [](auto& c) { c.showsSeconds = true; }, [](auto& c) { c.showsDate = false; },
                            [](auto& c) { c.timeZoneIdentifier = "Asia/Tokyo"; }});
    expectToldApart<Pet>("pet", Pet::defaultConfiguration(),
                         {[](auto& p) { p.species = Pet::Species::blob; }, [](auto& p) { p.name = ""; }});
    // Covers both ways widgets can differ: in the case itself, and in the payload of the same
    // case.
    expectToldApart<DockWidget>(
        "widget", DockWidget::clock(Clock::defaultConfiguration()),
        {[](auto& w) {
             // The date, seconds and zone match the default clock, which leaves the format as the
             // only difference.
             w = DockWidget::clock({Clock::Format::digital12, false, true, std::nullopt});
         },
         [](auto& w) { w = DockWidget::shelf(); }, [](auto& w) { w = DockWidget::spaceIndicator(); },
         [](auto& w) { w = DockWidget::liveDock(); },
         [](auto& w) { w = DockWidget::pet(Pet::defaultConfiguration()); },
         [](auto& w) {
             // Keeps the default pet's name and changes only the species, so this value must be
             // told apart from the pet in the change before it as well as from the base.
             w = DockWidget::pet({Pet::Species::dog, "Pimlo"});
         }});

    const Url mail = Url::fileUrl("/Applications/Mail.app", true);
    // The same URL is used for an app, a file and a link. Their payloads are identical, so only
    // the kind's case can tell them apart.
    expectToldApart<DockItem::Kind>(
        "kind", DockItem::Kind::app(mail),
        {[&](auto& k) { k = DockItem::Kind::app(Url::fileUrl("/Applications/Maps.app", true)); },
         [&](auto& k) { k = DockItem::Kind::file(mail); }, [&](auto& k) { k = DockItem::Kind::url(mail); },
         [](auto& k) { k = DockItem::Kind::separator(); }, [](auto& k) { k = DockItem::Kind::stack("Mail"); },
         [](auto& k) { k = DockItem::Kind::widget(DockWidget::shelf()); }});

    // An empty display name and empty icon data must differ from unset ones, as the item starts
    // with neither. The last change touches only a child, which must still make the parent
    // different.
    expectToldApart<DockItem>(
        "item", stack(),
        {[](auto& i) {
             // The item is rebuilt with a fresh id and the other fields are handed over unchanged,
             // in the order the constructor takes them.
             i = DockItem(Uuid::random(), i.kind, i.displayName, i.customIconData, i.badgeCount, i.children);
         },
         [](auto& i) { i.kind = DockItem::Kind::stack("Play"); }, [](auto& i) { i.displayName = ""; },
         [](auto& i) { i.customIconData = Bytes{}; }, [](auto& i) { i.badgeCount = -1; },
         [](auto& i) { i.children.front().badgeCount = 1; }});

    const Uuid presetID = Uuid::random();
    const DockPreset preset({.id = presetID, .name = "Focus"});
    expectToldApart<DockPreset>(
        "preset", preset,
        {[&](auto& p) {
             // Leaving out the id gives this preset one of its own. Both times are then copied
             // from the base, since they are set at construction and could otherwise hide an id
             // that is not compared.
             DockPreset other({.name = "Focus"});
             other.createdAt = p.createdAt;
             other.modifiedAt = p.modifiedAt;
             p = other;
         },
         [](auto& p) { p.schemaVersion = 2; }, [](auto& p) { p.name = "Play"; },
         [](auto& p) { p.icon = "moon"; }, [](auto& p) { p.hotkeyModifiers = DockPreset::commandKey; },
         [](auto& p) { p.hotkeyKeyCode = 1; }, [](auto& p) { p.dockConfigurationIDs = {Uuid()}; },
         [&](auto& p) { p.appsToLaunch = {mail}; }, [&](auto& p) { p.appsToQuit = {mail}; },
         [](auto& p) { p.focusModeAppBundleID = "com.example.mail"; }, [](auto& p) { p.createdAt = Date(1); },
         [](auto& p) { p.modifiedAt = Date(1); }});

    // The screen and the floating anchor are filled in so that clearing the first and moving the
    // second are real changes.
    const DockConfiguration dock({.screenUUID = "display-1", .floatingAnchor = NormalizedPoint::center()});
    expectToldApart<DockConfiguration>(
        "dock", dock,
        {[&](auto& d) {
             // As with the preset, the new dock repeats the base's settings and takes over its
             // times, which leaves only the id to differ.
             DockConfiguration other(
                 {.screenUUID = "display-1", .floatingAnchor = NormalizedPoint::center()});
             other.createdAt = d.createdAt;
             other.modifiedAt = d.modifiedAt;
             d = other;
         },
         [](auto& d) { d.schemaVersion = 1; }, [](auto& d) { d.name = "Work"; },
         [](auto& d) { d.screenUUID.reset(); }, [](auto& d) { d.frame.height = 60; },
         [](auto& d) { d.dockEdge = DockEdge::left; }, [](auto& d) { d.orientation = Orientation::vertical; },
         [](auto& d) { d.isFloating = true; }, [](auto& d) { d.floatingAnchor = NormalizedPoint(0, 1); },
         [](auto& d) { d.showOnAllSpaces = false; }, [](auto& d) { d.behavior.autoHide = true; },
         [](auto& d) { d.showUnpinnedRunningApps = false; }, [](auto& d) { d.style.iconSize = 60; },
         [](auto& d) { d.items = {stack()}; }, [](auto& d) { d.createdAt = Date(1); },
         [](auto& d) { d.modifiedAt = Date(1); }});

    // The frame changes by one unit of height, which alters the covered area. Rewriting its
    // corners would not count as a change.
    expectToldApart<SystemWindow>("window", window(Rect(0, 0, 100, 50)),
                                  {[](auto& w) { w.windowID = 813; }, [](auto& w) { w.ownerPID = 43; },
                                   [](auto& w) { w.ownerBundleID.reset(); },
                                   [](auto& w) { w.ownerName = "Viewer"; }, [](auto& w) { w.title = ""; },
                                   [](auto& w) { w.frame = Rect(0, 0, 100, 51); },
                                   [](auto& w) { w.isOnScreen = false; }});

    // A card's id is a stored field that does not follow the others: changing the tab index leaves
    // "w-812-t-2" in place. Each field therefore has to be compared for itself, including the
    // window inside the card.
    expectToldApart<PreviewItem>("card",
                                 PreviewItem::tab(window(Rect(0, 0, 100, 50)), 2, "Inbox", AXUIElement{9}),
                                 {[](auto& c) { c.id = "w-812"; }, [](auto& c) { c.window.title = "Other"; },
                                  [](auto& c) { c.tabIndex.reset(); }, [](auto& c) { c.tabTitle = "Outbox"; },
                                  [](auto& c) { c.tabElement = AXUIElement{10}; }});
}
