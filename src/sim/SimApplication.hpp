#pragma once

#include "Platform/Application.hpp"

namespace korvane {

class SimApplication : public Application {
public:
    void terminate() override { ++terminateCount_; }
    int terminateCount() const { return terminateCount_; }

private:
    int terminateCount_ = 0;
};

} // namespace korvane
