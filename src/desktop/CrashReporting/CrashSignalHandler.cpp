/*
 * Prepares all that a crash needs in file-level buffers, then writes the report from inside the
 * signal handler. install() fills the buffers, warms up backtrace() and sets the alternate stack
 * before it registers handleFatalSignal(), so no signal can meet half-made state. On a signal,
 * writeCrashFile() puts out the lines CrashFile::parse() reads back, using the small write helpers
 * instead of stdio. No lock guards the shared buffers, so install() and uninstall() must not
 * overlap.
 */
#include "CrashReporting/CrashSignalHandler.hpp"

#include <array>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace korvane {
namespace {

constexpr std::array<int, 6> fatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
// Enough for a deep stack's interesting part; the rest of a runaway recursion repeats itself.
constexpr int maximumFrames = 128;
// Big enough for the handler and backtrace() even after a stack overflow.
constexpr std::size_t alternateStackSize = 64 * 1024;

// Everything the handler reads is prepared before any crash: fixed buffers, no allocation.
char crashPath[4096];
// The 8 extra bytes leave room for ".tmp", so a path that fits crashPath fits here as well.
char temporaryPath[4096 + 8];
char preambleText[8192];
std::size_t preambleLength = 0;
// volatile sig_atomic_t is the type a handler may both read and write.
volatile std::sig_atomic_t handling = 0;
bool installed = false;
std::array<struct sigaction, fatalSignals.size()> previousActions{};
stack_t previousStack{};
alignas(16) char alternateStack[alternateStackSize];

// write() may take only part of the data, hence the loop; on zero or an error the rest is given
// up.
void writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0) {
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const char* text) {
    writeAll(fd, text, std::strlen(text));
}

// Writes every digit, leading zeros included, from the highest four bits down: with 64-bit
// pointers 0x1a becomes "0x" and fourteen zeros before "1a".
void writeHex(int fd, std::uintptr_t value) {
    char buffer[2 + 2 * sizeof value];
    buffer[0] = '0';
    buffer[1] = 'x';
    for (std::size_t i = 0; i < 2 * sizeof value; ++i) {
        const unsigned digit = (value >> (4 * (2 * sizeof value - 1 - i))) & 0xF;
        buffer[2 + i] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
    writeAll(fd, buffer, sizeof buffer);
}

// Fills the buffer from its end, as the digits come out last first. Subtracting as unsigned also
// handles the lowest value, whose plain negation would overflow, and the do loop gives zero its
// one digit.
void writeDecimal(int fd, long long value) {
    char buffer[24];
    std::size_t at = sizeof buffer;
    const bool negative = value < 0;
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        buffer[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        buffer[--at] = '-';
    }
    writeAll(fd, buffer + at, sizeof buffer - at);
}

void copyModuleMap(int fd) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) {
        return;
    }
    char buffer[4096];
    ssize_t count = 0;
    // Starts as true so that an empty map adds no blank line. The check after the loop keeps "end"
    // on a line of its own, as the reader demands.
    bool endsWithNewline = true;
    while ((count = ::read(maps, buffer, sizeof buffer)) > 0) {
        writeAll(fd, buffer, static_cast<std::size_t>(count));
        endsWithNewline = buffer[count - 1] == '\n';
    }
    ::close(maps);
    if (!endsWithNewline) {
        writeText(fd, "\n");
    }
}

void writeCrashFile(int signal, const siginfo_t* info) {
    const int fd = ::open(temporaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    writeAll(fd, preambleText, preambleLength);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    writeText(fd, "time ");
    writeDecimal(fd, now.tv_sec);
    writeText(fd, "\nsignal ");
    writeDecimal(fd, signal);
    writeText(fd, "\naddress ");
    // Without signal details the address is written as 0, so the line is present either way.
    writeHex(fd, info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
    writeText(fd, "\n");
    // This array lies on the handler's stack, so raising maximumFrames eats into
    // alternateStackSize.
    void* frames[maximumFrames];
    const int frameCount = ::backtrace(frames, maximumFrames);
    for (int i = 0; i < frameCount; ++i) {
        writeText(fd, "frame ");
        writeHex(fd, reinterpret_cast<std::uintptr_t>(frames[i]));
        writeText(fd, "\n");
    }
    writeText(fd, "maps\n");
    copyModuleMap(fd);
    writeText(fd, "end\n");
    ::close(fd);
    // Only a complete file ever carries the final name.
    ::rename(temporaryPath, crashPath);
}

// The signal is blocked while its handler runs, as SA_NODEFER is not set, so the raised one stays
// pending and takes effect when this returns.
void handleFatalSignal(int signal, siginfo_t* info, void*) {
    if (handling == 0) {
        handling = 1;
        writeCrashFile(signal, info);
    }
    // The default action ends the process (with a core file where the system keeps them). A fault
    // while writing lands here again with handling set and goes straight to it.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    ::raise(signal);
}

bool copyInto(char* target, std::size_t capacity, const std::string& text) {
    // One byte more for the terminator. An embedded null is refused because open() and rename()
    // would stop reading the path there.
    if (text.size() + 1 > capacity || text.find('\0') != std::string::npos) {
        return false;
    }
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

bool CrashSignalHandler::install(const std::filesystem::path& crashFile, const std::string& preamble) {
    // Must come first, or previousActions would record this handler as the one to put back. A
    // later failure therefore leaves no handler of this class installed.
    uninstall();
    const std::string path = crashFile.string();
    const std::string temporary = path + ".tmp";
    const std::string text = std::string(formatLine) + "\n" + preamble;
    if (!copyInto(crashPath, sizeof crashPath, path) ||
        !copyInto(temporaryPath, sizeof temporaryPath, temporary) ||
        !copyInto(preambleText, sizeof preambleText, text)) {
        return false;
    }
    preambleLength = text.size();
    // backtrace() loads its unwinder on first use, which allocates: do that now, not in a crash.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    // sigaltstack() works on the calling thread alone, so uninstall() has to run on the same
    // thread to restore the earlier stack.
    if (::sigaltstack(&stack, &previousStack) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_sigaction = &handleFatalSignal;
    // SA_SIGINFO passes the details with the fault address; SA_ONSTACK moves the handler to the
    // alternate stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < fatalSignals.size(); ++i) {
        ::sigaction(fatalSignals[i], &action, &previousActions[i]);
    }
    handling = 0;
    installed = true;
    return true;
}

void CrashSignalHandler::uninstall() {
    // Without an installation the saved actions are zeros or out of date, and restoring them would
    // overwrite handlers set by others.
    if (!installed) {
        return;
    }
    // The handlers go before the stack, so none of them is left registered without the stack it
    // runs on.
    for (std::size_t i = 0; i < fatalSignals.size(); ++i) {
        ::sigaction(fatalSignals[i], &previousActions[i], nullptr);
    }
    ::sigaltstack(&previousStack, nullptr);
    installed = false;
}

} // namespace korvane
