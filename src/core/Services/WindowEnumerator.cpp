#include "Services/WindowEnumerator.hpp"

#include "Foundation/SharedInstance.hpp"

namespace korvane {

WindowEnumerator& WindowEnumerator::shared() {
    return SharedInstance<WindowEnumerator>::get();
}

std::unique_ptr<WindowEnumerator> WindowEnumerator::makeShared() {
    return std::make_unique<WindowEnumerator>();
}

} // namespace korvane
