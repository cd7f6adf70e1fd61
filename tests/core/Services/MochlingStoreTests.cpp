/*
 * Exercises the energy, mood and idle frame that the store keeps for each pet id. Petting adds
 * energy and starts a short happy spell, ticks take energy away and step the frame, and the mood
 * follows from the energy and the time since the last petting. The states sit in one observable
 * map that tests copy, edit and assign back whole. Time moves only when a test advances the
 * simulated loop.
 */
#include "Services/MochlingStore.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Mood = MochlingStore::Mood;

class MochlingStoreTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    MochlingStore store{mac.scheduler()};
    Uuid pet = Uuid::random();

    // Replaces the pet's entire state, so the petting time and the frame are reset as well. With
    // the petting time in the distant past, the mood depends on the energy alone.
    void setEnergy(double energy) {
        auto all = *store.states;
        all[pet] = {energy, Date::distantPast(), 0};
        store.states = all;
    }
    // Ticks until the pet turns sleepy; the count of ticks it took.
    int ticksUntilSleepy() {
        // The mood is read after the tick, so n includes the tick that tipped it. The limit ends
        // the loop if the pet never gets sleepy, and -1 then fails the comparison.
        for (int n = 1; n < 1000; ++n) {
            store.tick(pet, 3);
            if (store.mood(pet) == Mood::sleepy) {
                return n;
            }
        }
        return -1;
    }
};

TEST_F(MochlingStoreTest, APetNeverSeenIsFreshAndReadingItInsertsNothing) {
    EXPECT_EQ(store.state(pet), (MochlingStore::State{0.7, Date::distantPast(), 0}));
    EXPECT_EQ(store.mood(pet), Mood::idle);
    EXPECT_TRUE(store.states->empty());
}

TEST_F(MochlingStoreTest, PettingRaisesEnergyUpToOneAndMakesThePetHappyForFourSeconds) {
    // Petting adds 0.35 and stops at 1: 0.7 would reach 1.05 and is cut to 1.0, while 0.2 gives
    // 0.55.
    const std::pair<double, double> cases[] = {{0.7, 1.0}, {0.2, 0.55}, {1.0, 1.0}, {0, 0.35}};
    for (const auto& [before, after] : cases) {
        setEnergy(before);
        store.pet(pet);
        EXPECT_DOUBLE_EQ(store.state(pet).energy, after) << before;
    }
    EXPECT_EQ(store.state(pet).lastPetted, mac.loop().now());
    EXPECT_TRUE(mac.log().contains("Mochling " + pet.uuidString() + " was petted.", "dock"));

    setEnergy(0.1);
    store.pet(pet);
    setEnergy(0.1); // tired again, but petted a moment ago
    // setEnergy has just wiped the petting time, so it is put back by hand. At 3.9 s the pet is
    // happy despite an energy of 0.1; at 4 s the spell is over and the low energy shows.
    auto all = *store.states;
    all[pet].lastPetted = mac.loop().now();
    store.states = all;
    mac.loop().advance(3.9);
    EXPECT_EQ(store.mood(pet), Mood::happy);
    mac.loop().advance(0.1);
    EXPECT_EQ(store.mood(pet), Mood::sleepy);
}

TEST_F(MochlingStoreTest, TicksTireThePetAndCycleItsIdleFrames) {
    store.tick(pet, 3);
    // One tick costs 0.012, so 0.7 becomes 0.688.
    EXPECT_DOUBLE_EQ(store.state(pet).energy, 0.688);
    std::vector<int> frames{store.state(pet).idleFrame};
    for (int i = 0; i < 4; ++i) {
        store.tick(pet, 3);
        frames.push_back(store.state(pet).idleFrame);
    }
    // With three faces the frame steps 0, 1, 2 and wraps to 0; the first value recorded is the one
    // after the first tick.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1, 2}));
    // Without faces only the energy changes; ticks never move the petting time.
    const auto before = store.state(pet);
    store.tick(pet, 0);
    EXPECT_EQ(store.state(pet).idleFrame, before.idleFrame);
    EXPECT_EQ(store.state(pet).lastPetted, Date::distantPast());
}

TEST_F(MochlingStoreTest, AFreshPetTurnsSleepyOnTheThirtyFifthTickAndAFullOneOnTheSixtieth) {
    // After 34 ticks 0.7 is down to 0.292 and still not sleepy; the 35th brings it to 0.28. From
    // 1.0 the same level is reached after 60 ticks, as 60 × 0.012 = 0.72.
    EXPECT_EQ(ticksUntilSleepy(), 35);
    setEnergy(1);
    EXPECT_EQ(ticksUntilSleepy(), 60);
    // A hundred more ticks would take off 1.2 from about 0.28, so the energy has to stop at
    // exactly zero.
    for (int i = 0; i < 100; ++i) {
        store.tick(pet, 3);
    }
    EXPECT_EQ(store.state(pet).energy, 0);
}

TEST_F(MochlingStoreTest, PetsAreIndependentButEveryChangeIsAnnounced) {
    const Uuid other = Uuid::random();
    int announcements = 0;
    Cancellable s = store.states.sink([&](const auto&) { ++announcements; });
    // Subscribing already delivers the current value, so the counter restarts here to count just
    // the two changes below.
    announcements = 0;
    store.pet(pet);
    store.tick(other, 3);
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(store.mood(pet), Mood::happy);
    EXPECT_EQ(store.mood(other), Mood::idle);
    EXPECT_DOUBLE_EQ(store.state(other).energy, 0.688);
    EXPECT_DOUBLE_EQ(store.state(pet).energy, 1.0);
}

} // namespace
