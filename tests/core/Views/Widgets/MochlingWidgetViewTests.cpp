#include "SimulatedMac.hpp"
#include "Views/Widgets/MochlingWidgetView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Species = DockWidget::PetConfiguration::Species;

DockItem petItem(Species species, const std::string& name) {
    return DockItem(DockItem::Kind::widget(DockWidget::pet({species, name})), std::nullopt, std::nullopt);
}

class MochlingWidgetViewTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    MochlingStore store{mac.scheduler()};

    std::unique_ptr<MochlingWidgetView> view(Species species = Species::cat,
                                             const std::string& name = "Pimlo", double iconSize = 44) {
        DockStyle style = DockStyle::defaultStyle();
        style.iconSize = iconSize;
        DockItem item = petItem(species, name);
        return std::make_unique<MochlingWidgetView>(
            item, DockWidget::PetConfiguration{species, name}, style, [](const DockItem&) {}, store,
            mac.loop());
    }
};

TEST_F(MochlingWidgetViewTest, ShowingANewPetDoesNotTickIt) {
    // Showing starts the ticker, which redraws at once; only the timer's ticks tire the pet. So a
    // new pet shows its first idle face until the first tick, and showing a pet again and again
    // (a dock that hides and reappears) does not wear it out.
    auto pet = view();
    pet->appear();
    EXPECT_EQ(pet->face(), "≡^·-·^≡");
    EXPECT_TRUE(store.states->empty());
    for (int i = 0; i < 5; ++i) {
        pet->disappear();
        pet->appear();
    }
    EXPECT_TRUE(store.states->empty());

    mac.loop().advance(1.6);
    EXPECT_DOUBLE_EQ(pet->state().energy, 0.688);
    EXPECT_EQ(pet->face(), "≡^·o·^≡");
    // Two more ticks (a little slack: multiples of 1.6 are not exact in binary).
    mac.loop().advance(3.2 + 0.001);
    EXPECT_EQ(pet->face(), "≡^·-·^≡");
}

TEST_F(MochlingWidgetViewTest, FacesFollowTheMood) {
    auto pet = view(Species::dog, "Rex");
    pet->appear();
    pet->pet();
    EXPECT_EQ(pet->face(), "U◕ᴥ◕U");
    EXPECT_EQ(pet->accessibilityLabel(), "Rex, happy");
    mac.loop().advance(3.9);
    EXPECT_EQ(pet->moodLabel(), "happy");
    mac.loop().advance(0.1);
    // Back to the idle face of the current frame (one tick per 1.6 s: two ticks so far).
    EXPECT_EQ(pet->face(), "U・-・U");

    auto sleepy = view(Species::bird, "Tweet");
    sleepy->appear();
    mac.loop().advance(35 * 1.6 + 0.001);
    EXPECT_EQ(sleepy->moodLabel(), "sleepy");
    EXPECT_EQ(sleepy->face(), "(-<");
    EXPECT_EQ(sleepy->accessibilityLabel(), "Tweet, sleepy");
    EXPECT_EQ(sleepy->tooltip(), "Pet Tweet");
}

TEST_F(MochlingWidgetViewTest, TwoPetsKeepTheirOwnMoods) {
    auto left = view(Species::blob, "Left");
    auto right = view(Species::blob, "Right");
    left->appear();
    right->appear();
    left->pet();
    EXPECT_EQ(left->face(), "(^□^)");
    EXPECT_EQ(right->face(), "(°□°)");
}

TEST_F(MochlingWidgetViewTest, AHiddenPetNeitherTicksNorCatchesUp) {
    auto pet = view();
    pet->appear();
    mac.loop().advance(1.6);
    pet->disappear();
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    mac.loop().advance(600);
    EXPECT_DOUBLE_EQ(pet->state().energy, 0.688);
    // A removed pet leaves its entry; a new pet widget has a new item and starts fresh.
    EXPECT_DOUBLE_EQ(view()->state().energy, 0.7);
}

TEST_F(MochlingWidgetViewTest, SizesFollowTheIconWithALegibleNameLine) {
    const std::tuple<double, double, double> cases[] = {
        {32, 12, 7}, {44, 17, 7}, {64, 24, 9}, {96, 36, 14}, {16, 6, 7}};
    for (const auto& [icon, face, name] : cases) {
        const auto pet = view(Species::cat, "P", icon);
        EXPECT_EQ(pet->faceSize(), face) << icon;
        EXPECT_EQ(pet->nameFontSize(), name) << icon;
    }
}

} // namespace
