#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Foundation/Uuid.hpp"

#include <map>
#include <memory>

namespace korvane {

// The state of every virtual pet in the docks, one entry per pet widget item, in memory only:
// every launch starts with no entries. Petting raises a pet's energy and makes it happy for a
// moment; each tick of its widget's timer tires it a little and moves its idle animation on.
class MochlingStore {
public:
    enum class Mood { idle, happy, sleepy };

    struct State {
        // 0 to 1 once the store has written it.
        double energy = 0;
        Date lastPetted;
        // Which idle face shows.
        int idleFrame = 0;

        // A pet with no entry: fairly lively, never petted.
        static State fresh() { return {0.7, Date::distantPast(), 0}; }

        // Happy for a few seconds after petting, even when tired; sleepy when tired; else idle.
        Mood mood(Date now) const;

        bool operator==(const State&) const = default;
    };

    // Seconds a pet stays happy after petting.
    static constexpr double happyWindow = 4;
    // Below this energy a pet is sleepy.
    static constexpr double sleepyThreshold = 0.28;
    static constexpr double pettingGain = 0.35;
    static constexpr double tickLoss = 0.012;

    explicit MochlingStore(const Scheduler& clock) : clock_(clock) {}
    MochlingStore(const MochlingStore&) = delete;
    MochlingStore& operator=(const MochlingStore&) = delete;

    static MochlingStore& shared();
    static std::unique_ptr<MochlingStore> makeShared();

    // The pet's entry, or the fresh state for a pet never petted or ticked; inserts nothing.
    State state(const Uuid& id) const;
    // The mood of the pet's state now.
    Mood mood(const Uuid& id) const { return state(id).mood(clock_.now()); }
    void pet(const Uuid& id);
    // One step of tiredness; the idle frame advances among `faceCount` faces (none: it stays).
    void tick(const Uuid& id, int faceCount);

    // Every write is announced, so every pet redraws.
    Published<std::map<Uuid, State>> states;

private:
    void store(const Uuid& id, const State& state);

    const Scheduler& clock_;
};

} // namespace korvane
