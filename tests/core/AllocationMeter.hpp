#pragma once

#include <cstddef>

namespace korvane {

// What the code under test takes from operator new on this thread while a meter lives: the most it
// held at any one time, what it held before the meter started not counted, and how many blocks.
class AllocationMeter {
public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    std::size_t peakBytes() const;
    // How many blocks it took.
    std::size_t allocations() const;
};

} // namespace korvane
