#pragma once

#include "Views/DropURLCollector.hpp"

namespace korvane {

// The files one drop onto a folder's popover gathers while they load, copied into the folder
// once the last has loaded.
class FolderDropCollector final : public DropURLCollector {
public:
    using DropURLCollector::DropURLCollector;
};

} // namespace korvane
