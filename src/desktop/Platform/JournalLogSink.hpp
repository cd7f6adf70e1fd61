#pragma once

#include "Foundation/Logger.hpp"

namespace korvane {

// The application's log: the systemd journal when this build has libsystemd and the journal is
// running, else standard error. The journal takes every level; standard error takes info and above,
// and debug records too when the environment sets KORVANE_DEBUG (to anything but "" or "0"), so a
// terminal is not flooded by the debug lines an open preview writes several times a second.
// Release builds (NDEBUG) write private arguments as "<private>", as the system log does in
// persisted logs; other builds write the full message.
class JournalLogSink : public LogSink {
public:
    // `useJournal` false writes to standard error even where a journal runs.
    explicit JournalLogSink(bool useJournal = true);

    void write(const LogRecord& record) override;

private:
    bool journal_;
    bool debugToStandardError_;
    StandardErrorLogSink fallback_;
};

} // namespace korvane
