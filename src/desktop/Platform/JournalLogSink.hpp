#pragma once

#include "Foundation/Logger.hpp"

namespace korvane {

// The application's log: the systemd journal when this build has libsystemd and the journal is
// running, else standard error. Release builds (NDEBUG) write private arguments as "<private>",
// as the system log does in persisted logs; other builds write the full message.
class JournalLogSink : public LogSink {
public:
    JournalLogSink();

    void write(const LogRecord& record) override;
    bool writesToJournal() const { return journal_; }

private:
    bool journal_;
    StandardErrorLogSink fallback_;
};

} // namespace korvane
