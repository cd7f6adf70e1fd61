#pragma once

#include <filesystem>
#include <string>

namespace korvane {

// Writes a crash file when the process dies of a fatal signal, then lets the signal take its
// course. The handler runs on its own stack (a stack overflow still gets reported) and uses only
// async-signal-safe calls: it writes `preamble`, the time, the signal, the fault address, the raw
// return addresses and the loaded-module map (/proc/self/maps) to a temporary file, ends it with
// "end", renames it to `crashFile` and re-raises. A fault inside the handler goes straight to the
// default action, so it never loops. One handler per process.
class CrashSignalHandler {
public:
    CrashSignalHandler() = delete;

    // The first line of every crash file.
    static constexpr const char* formatLine = "korvane-crash 1";

    // Replaces an earlier installation. False when the path or preamble does not fit the
    // handler's fixed buffers, or the signal stack cannot be set up.
    static bool install(const std::filesystem::path& crashFile, const std::string& preamble);
    // Puts back the handlers that were there before.
    static void uninstall();
};

} // namespace korvane
