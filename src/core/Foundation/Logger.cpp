/*
 * Formats log messages in two versions, full and redacted, and passes them as one record to the
 * installed sink, or to standard error when none is installed. The named accessors share one
 * lazily filled list of loggers, guarded by a mutex, while the sink is an atomic pointer that
 * logging threads read without a lock. The bundle identifier has to be set before the first
 * accessor or subsystem() call, because the subsystem text is fixed at that point.
 */
#include "Foundation/Logger.hpp"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>

namespace korvane {
namespace {

// Read by every thread that logs: Qt's threads log their messages where they arise.
std::atomic<LogSink*> installedSink = nullptr;

// A function-local static is built on first use, so it is ready even when another file's static
// initialiser asks for it. No lock guards the string.
std::string& bundleIdentifier() {
    static std::string identifier;
    return identifier;
}

const Logger& categoryLogger(const char* category) {
    // Loggers live for the whole process; one per category, made on first use, on whichever
    // thread logs first.
    static std::mutex making;
    // Held through pointers so that a growing vector moves the pointers, not the loggers, and
    // references handed out earlier stay valid.
    static std::vector<std::unique_ptr<Logger>> loggers;
    // Covers the search and the insertion together; otherwise two threads could both miss a
    // category and add it twice.
    const std::lock_guard lock(making);
    for (const auto& logger : loggers) {
        if (logger->category() == category) {
            return *logger;
        }
    }
    loggers.push_back(std::make_unique<Logger>(Logger::subsystem(), category));
    return *loggers.back();
}

// Gives one argument's text without its redaction, which the caller has already settled. The
// value's own type leads, not the conversion letter, so a mismatched letter cannot misread memory
// as it could in printf.
std::string argumentText(const LogArg& arg, char conversion, bool asBoolWord, const std::string& spec) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                // A true value prints as 1 under %d, but as true under %s or with the bool
                // decoration.
                return asBoolWord || conversion == 's' ? (v ? "true" : "false") : (v ? "1" : "0");
            } else if constexpr (std::is_same_v<V, double>) {
                char buffer[64];
                // The stored flags, width and precision are put back for f, g and e: %.2f with
                // 3.14159 gives 3.14. Other letters fall back to %g. Output longer than the buffer
                // is cut by snprintf, which still ends it with a zero.
                std::snprintf(buffer, sizeof buffer,
                              conversion == 'f' || conversion == 'g' || conversion == 'e'
                                  ? ("%" + spec + conversion).c_str()
                                  : "%g",
                              v);
                return buffer;
            } else {
                if (asBoolWord) {
                    return v != 0 ? "true" : "false";
                }
                // Integers print in plain decimal; width, flags and the conversion letter have no
                // effect on them.
                return std::to_string(v);
            }
        },
        arg.value);
}

// `message` cut to Logger::maxMessageBytes with its mark, when it is longer.
void bound(std::string& message) {
    if (message.size() <= Logger::maxMessageBytes) {
        return;
    }
    const std::string mark = "… [cut from " + std::to_string(message.size()) + " bytes]";
    // The mark's bytes count towards the limit, so the result never exceeds maxMessageBytes. The
    // subtraction is unsigned and needs a limit at least as long as the mark.
    std::size_t end = Logger::maxMessageBytes - mark.size();
    // A UTF-8 character is at most four bytes: its continuation bytes are not cut from its start.
    for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80;
         ++back) {
        // The byte at end is the first one dropped. If it continues a character, that character
        // began earlier, so end steps back to its first byte and the whole character goes: a
        // two-byte character split down the middle costs one step.
        --end;
    }
    message.resize(end);
    message += mark;
}

} // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::notice:
        return "default";
    case LogLevel::error:
        return "error";
    }
    return "default";
}

// Expands a printf-like format in which a specifier may carry a decoration in braces, as in
// %{public}s. Malformed or unmatched parts do not throw: an unfinished specifier is copied as it
// stands, and one without an argument prints a placeholder. Surplus arguments are ignored.
std::string formatLogMessage(std::string_view format, const std::vector<LogArg>& args, bool redact) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::string decoration;
        if (j < format.size() && format[j] == '{') {
            const std::size_t close = format.find('}', j);
            if (close == std::string_view::npos) {
                out.append(format.substr(i));
                break;
            }
            decoration = std::string(format.substr(j + 1, close - j - 1));
            j = close + 1;
        }
        std::string spec; // flags, width and precision, kept for floating-point values
        while (j < format.size() &&
               std::string_view("-+ #0123456789.").find(format[j]) != std::string_view::npos) {
            spec.push_back(format[j++]);
        }
        // Length modifiers such as the l in %ld are skipped, since the argument already knows its
        // type.
        while (j < format.size() && std::string_view("hlqjzt").find(format[j]) != std::string_view::npos) {
            ++j;
        }
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        const char conversion = format[j];
        // Leaves i on the conversion letter, so the loop's own increment moves to the text after
        // it.
        i = j;
        if (next >= args.size()) {
            out += "<missing>";
            continue;
        }
        // The argument is taken before the privacy test, so a redacted one still uses up its place
        // and later specifiers keep their own values.
        const LogArg& arg = args[next++];
        const bool isText = std::holds_alternative<std::string>(arg.value);
        // Text is private unless marked public, while numbers and booleans are public unless
        // marked private. A decoration holding both words counts as private.
        const bool isPrivate = decoration.find("private") != std::string::npos ||
                               (isText && decoration.find("public") == std::string::npos);
        if (redact && isPrivate) {
            out += "<private>";
            continue;
        }
        out += argumentText(arg, conversion, decoration.find("bool") != std::string::npos, spec);
    }
    return out;
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

const Logger& Logger::dock() {
    return categoryLogger("dock");
}
const Logger& Logger::screen() {
    return categoryLogger("screen");
}
const Logger& Logger::preview() {
    return categoryLogger("preview");
}
const Logger& Logger::preset() {
    return categoryLogger("preset");
}
const Logger& Logger::persistence() {
    return categoryLogger("persistence");
}
const Logger& Logger::crash() {
    return categoryLogger("crash");
}
const Logger& Logger::snap() {
    return categoryLogger("snap");
}
const Logger& Logger::analytics() {
    return categoryLogger("analytics");
}
const Logger& Logger::qt() {
    return categoryLogger("qt");
}

const std::string& Logger::subsystem() {
    // Computed once: an identifier set after the first call changes nothing here.
    static const std::string value = bundleIdentifier().empty() ? "com.korvane.app" : bundleIdentifier();
    return value;
}

// The sink is not owned. It must stay alive until no thread can still be inside a log call that
// loaded it; a null pointer brings back the standard error fallback.
void Logger::setSink(LogSink* sink) {
    installedSink = sink;
}

void Logger::setBundleIdentifier(std::string identifier) {
    bundleIdentifier() = std::move(identifier);
}

void Logger::log(LogLevel level, std::string_view format, const std::vector<LogArg>& args) const {
    LogRecord record{subsystem_,
                     category_,
                     level,
                     std::string(format),
                     formatLogMessage(format, args, false),
                     formatLogMessage(format, args, true)};
    // Bounded separately, since a placeholder can be shorter or longer than the value it hides, so
    // one version may be cut while the other is whole.
    bound(record.message);
    bound(record.redactedMessage);
    // Loaded once into a local, so a change of sink between the test and the call cannot turn the
    // pointer null. No lock is held during the write, so a sink may be entered by several threads
    // at once.
    if (LogSink* sink = installedSink.load(); sink != nullptr) {
        sink->write(record);
        return;
    }
    static StandardErrorLogSink fallback(true);
    fallback.write(record);
}

void StandardErrorLogSink::write(const LogRecord& record) {
    // One write a line: standard error is unbuffered, and a line written in pieces costs a
    // system call each and can be cut into by another thread's line.
    std::string line = record.subsystem;
    line.append("[").append(record.category).append("] ").append(logLevelName(record.level)).append(": ");
    line.append(redactPrivate_ ? record.redactedMessage : record.message).append("\n");
    std::cerr << line;
    // A line that could not be written (its reader went away) is dropped; the next is still tried.
    if (!std::cerr) {
        std::cerr.clear();
    }
}

} // namespace korvane
