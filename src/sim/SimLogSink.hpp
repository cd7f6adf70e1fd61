#pragma once

#include "Foundation/Logger.hpp"

#include <string>
#include <vector>

namespace korvane {

// Keeps every log record so tests can assert on what was logged.
class SimLogSink : public LogSink {
public:
    void write(const LogRecord& record) override { records_.push_back(record); }

    const std::vector<LogRecord>& records() const { return records_; }
    void clear() { records_.clear(); }
    // Records whose full message equals `message` (optionally on one category).
    std::size_t count(const std::string& message, const std::string& category = {}) const;
    bool contains(const std::string& message, const std::string& category = {}) const {
        return count(message, category) > 0;
    }
    // Records logged with this format.
    std::size_t countFormat(const std::string& format) const;

private:
    std::vector<LogRecord> records_;
};

} // namespace korvane
