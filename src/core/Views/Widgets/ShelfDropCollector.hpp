#pragma once

#include "Views/DropURLCollector.hpp"

namespace korvane {

// The files one drop onto the shelf gathers while they load, kept on the shelf once the last has
// loaded.
class ShelfDropCollector final : public DropURLCollector {
public:
    using DropURLCollector::DropURLCollector;
};

} // namespace korvane
