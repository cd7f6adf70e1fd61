// Replaces the global operator new and delete of the core tests, so that a test can measure what a
// piece of code allocates rather than how long it takes.
#include "AllocationMeter.hpp"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

struct Held {
    long long now = 0;
    long long peak = 0;
    std::size_t blocks = 0;
};

// The meter running on this thread, if any: allocations elsewhere are not counted.
thread_local Held* running = nullptr;
thread_local Held held;

void note(void* block, long long sign) {
    if (running != nullptr && block != nullptr) {
        running->now += sign * static_cast<long long>(malloc_usable_size(block));
        running->peak = running->now > running->peak ? running->now : running->peak;
    }
}

} // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    note(block, 1);
    if (running != nullptr) {
        ++running->blocks;
    }
    return block;
}

void operator delete(void* block) noexcept {
    note(block, -1);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    note(block, -1);
    std::free(block);
}

namespace korvane {

AllocationMeter::AllocationMeter() {
    held = {};
    running = &held;
}

AllocationMeter::~AllocationMeter() {
    running = nullptr;
}

std::size_t AllocationMeter::peakBytes() const {
    return static_cast<std::size_t>(held.peak);
}

std::size_t AllocationMeter::allocations() const {
    return held.blocks;
}

} // namespace korvane
