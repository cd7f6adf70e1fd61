#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane {

enum class LogLevel { debug, info, notice, error };

std::string_view logLevelName(LogLevel level);

// One message as it reaches the log: its format as the code states it, the text with every
// argument filled in, and the text with private arguments replaced by "<private>".
struct LogRecord {
    std::string subsystem;
    std::string category;
    LogLevel level = LogLevel::notice;
    std::string format;
    std::string message;
    std::string redactedMessage;
};

// Where log records go; the installed platform provides it.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogRecord& record) = 0;
};

// One interpolated value. Text is private unless the format marks it "%{public}s"; numbers and
// Bools are public unless marked "{private}", as the system log treats them.
struct LogArg {
    std::variant<std::string, std::int64_t, std::uint64_t, double, bool> value;

    LogArg(std::string_view v) : value(std::string(v)) {}
    LogArg(const std::string& v) : value(v) {}
    LogArg(const char* v) : value(std::string(v)) {}
    LogArg(bool v) : value(v) {}
    LogArg(double v) : value(v) {}
    LogArg(float v) : value(static_cast<double>(v)) {}
    LogArg(int v) : value(static_cast<std::int64_t>(v)) {}
    LogArg(long v) : value(static_cast<std::int64_t>(v)) {}
    LogArg(long long v) : value(static_cast<std::int64_t>(v)) {}
    LogArg(unsigned v) : value(static_cast<std::uint64_t>(v)) {}
    LogArg(unsigned long v) : value(static_cast<std::uint64_t>(v)) {}
    LogArg(unsigned long long v) : value(static_cast<std::uint64_t>(v)) {}
};

// Fills a printf-style log format ("%s", "%{public}s", "%ld", "%u", "%f", "%{bool}d", ...).
// `redact` replaces private arguments with "<private>".
std::string formatLogMessage(std::string_view format, const std::vector<LogArg>& args, bool redact);

// A category logger of the application's log subsystem. Logging never fails and has no other
// effect than the record it writes.
class Logger {
public:
    // A message longer than this is cut to it, at a character's start, and ends in a mark telling
    // its whole length: text from outside (a decoder's warning quoting a whole data: URI, a
    // window's title) stays one line a journal or terminal takes at once.
    static constexpr std::size_t maxMessageBytes = 4096;

    Logger(std::string subsystem, std::string category);

    static const Logger& dock();
    static const Logger& screen();
    static const Logger& preview();
    static const Logger& preset();
    static const Logger& persistence();
    static const Logger& crash();
    static const Logger& snap();
    static const Logger& analytics();
    // Qt's own messages, its plugins' included.
    static const Logger& qt();

    // The application's log subsystem: its bundle identifier, else "com.korvane.app". Fixed on
    // the first use of any category.
    static const std::string& subsystem();
    // Records go to this sink; with none installed they go to standard error.
    static void setSink(LogSink* sink);
    // Tells the subsystem which bundle identifier the platform reports (before the first log).
    static void setBundleIdentifier(std::string identifier);

    const std::string& category() const { return category_; }

    template <class... A> void debug(std::string_view format, const A&... args) const {
        log(LogLevel::debug, format, {LogArg(args)...});
    }
    template <class... A> void info(std::string_view format, const A&... args) const {
        log(LogLevel::info, format, {LogArg(args)...});
    }
    template <class... A> void notice(std::string_view format, const A&... args) const {
        log(LogLevel::notice, format, {LogArg(args)...});
    }
    template <class... A> void error(std::string_view format, const A&... args) const {
        log(LogLevel::error, format, {LogArg(args)...});
    }
    void log(LogLevel level, std::string_view format, const std::vector<LogArg>& args) const;

private:
    std::string subsystem_;
    std::string category_;
};

// Writes every record to standard error; the fallback where no better log exists.
class StandardErrorLogSink : public LogSink {
public:
    explicit StandardErrorLogSink(bool redactPrivate) : redactPrivate_(redactPrivate) {}
    void write(const LogRecord& record) override;

private:
    bool redactPrivate_;
};

} // namespace korvane
