/*
 * Answers tests' questions about logging by scanning the stored records afresh on each call and
 * comparing whole strings.
 */
#include "SimLogSink.hpp"

#include <algorithm>

namespace korvane {

std::size_t SimLogSink::count(const std::string& message, const std::string& category) const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) {
        // An empty category places no limit, so the message alone decides.
        return r.message == message && (category.empty() || r.category == category);
    }));
}

std::size_t SimLogSink::countFormat(const std::string& format) const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(),
                                                  [&](const LogRecord& r) { return r.format == format; }));
}

} // namespace korvane
