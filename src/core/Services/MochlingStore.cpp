/*
 * Keeps the state of each pet by id and works out its mood from that state when asked. Petting and
 * ticking both change a copy and pass it to store(), which assigns the whole map back so that
 * `states` changes once.
 */
#include "Services/MochlingStore.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"

#include <algorithm>

namespace korvane {

MochlingStore::Mood MochlingStore::State::mood(Date now) const {
    // Petting beats tiredness for its moment; a pet never petted (distant past) is never happy.
    if (now.timeIntervalSince(lastPetted) < happyWindow) {
        return Mood::happy;
    }
    if (energy < sleepyThreshold) {
        return Mood::sleepy;
    }
    return Mood::idle;
}

MochlingStore& MochlingStore::shared() {
    return SharedInstance<MochlingStore>::get();
}

std::unique_ptr<MochlingStore> MochlingStore::makeShared() {
    return std::make_unique<MochlingStore>(Platform::current().scheduler());
}

MochlingStore::State MochlingStore::state(const Uuid& id) const {
    const auto it = states->find(id);
    // Reading an unknown id files nothing; its entry appears at the first pet() or tick().
    return it == states->end() ? State::fresh() : it->second;
}

void MochlingStore::pet(const Uuid& id) {
    State s = state(id);
    s.energy = std::min(s.energy + pettingGain, 1.0);
    s.lastPetted = clock_.now();
    store(id, s);
    Logger::dock().debug("Mochling %s was petted.", id.uuidString());
}

void MochlingStore::tick(const Uuid& id, int faceCount) {
    State s = state(id);
    s.energy = std::max(s.energy - tickLoss, 0.0);
    // With 3 faces the frame goes 0, 1, 2, 0; with none it stays put, since a remainder by zero is
    // undefined.
    if (faceCount > 0) {
        s.idleFrame = (s.idleFrame + 1) % faceCount;
    }
    store(id, s);
}

void MochlingStore::store(const Uuid& id, const State& state) {
    auto all = *states;
    all[id] = state;
    states = std::move(all);
}

} // namespace korvane
