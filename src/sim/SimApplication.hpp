#pragma once

#include "Platform/Application.hpp"

namespace korvane {

class SimApplication : public Application {
public:
    void terminate() override { ++terminateCount_; }
    int terminateCount() const { return terminateCount_; }
    std::int32_t processIdentifier() const override { return processIdentifier_; }
    OperatingSystemVersion operatingSystemVersion() const override { return version; }

    OperatingSystemVersion version{14, 5, 0};

private:
    int terminateCount_ = 0;
    // A fixed identifier, distinct from every application a test launches.
    std::int32_t processIdentifier_ = 4242;
};

} // namespace korvane
