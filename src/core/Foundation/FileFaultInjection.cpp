/*
 * Sets an error number for one kind of call while an object lives, then restores the former one,
 * so nested objects must end in reverse order.
 */
#include "Foundation/FileFaultInjection.hpp"

#include <array>
#include <cstddef>

namespace korvane {
namespace {

// Zero-initialized, and indexed by the Call value.
std::array<int, 4> injectedErrors{};

int& injectedError(FileFaultInjection::Call call) {
    return injectedErrors[static_cast<std::size_t>(call)];
}

} // namespace

FileFaultInjection::FileFaultInjection(Call call, int error) : call_(call), previous_(injectedError(call)) {
    injectedError(call) = error;
}

FileFaultInjection::~FileFaultInjection() {
    injectedError(call_) = previous_;
}

int FileFaultInjection::errorFor(Call call) {
    return injectedError(call);
}

} // namespace korvane
