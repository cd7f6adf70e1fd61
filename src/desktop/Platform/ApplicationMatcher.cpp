/*
 * Turns what is known of a window and its process into one application identity. The lookups run
 * from strongest evidence to weakest and the first hit returns, so a later one runs only when
 * those before it found nothing. Hits in the index and an entry read from the launcher's own file
 * are built by the same helper; with no entry, the key comes from the window class, the program or
 * the window id. No state is kept between calls.
 */
#include "Platform/ApplicationMatcher.hpp"

#include "Foundation/Text.hpp"

#include <optional>

namespace korvane {
namespace {

using Source = ApplicationIdentity::Source;

// The key is built before `id` is moved away, and the name falls back to `identity.entryId`
// because `id` is no longer usable by then.
ApplicationIdentity fromEntry(Source source, std::string id, const DesktopEntry& entry,
                              const ProcessFacts& process) {
    ApplicationIdentity identity;
    identity.source = source;
    identity.key = "entry:" + id;
    identity.entryId = std::move(id);
    identity.entryFile = entry.location();
    identity.name = entry.name().empty() ? identity.entryId : entry.name();
    identity.executable = process.executable;
    return identity;
}

ApplicationIdentity fromItem(Source source, const DesktopEntryIndex::Item& item,
                             const ProcessFacts& process) {
    return fromEntry(source, item.id, item.entry, process);
}

// The launcher's entry: from the index when installed there, else as read from its own file.
std::optional<ApplicationIdentity> launcherIdentity(const ProcessFacts& process,
                                                    const DesktopEntryIndex& index) {
    if (process.launchedDesktopFile.empty()) {
        return std::nullopt;
    }
    if (const auto* item = index.byFile(process.launchedDesktopFile)) {
        return fromItem(Source::launcher, *item, process);
    }
    if (process.launchedEntry) {
        return fromEntry(Source::launcher, process.launchedEntry->identifier(), *process.launchedEntry,
                         process);
    }
    return std::nullopt;
}

// The prefixes keep keys of different kinds apart: a class "foo" gives "class:foo", which cannot
// equal the entry key "entry:foo". `entryId` and `entryFile` stay empty, so `hasEntry()` is false.
ApplicationIdentity byWindowClass(const WindowFacts& window, const ProcessFacts& process) {
    ApplicationIdentity identity;
    identity.source = Source::windowClass;
    const std::string& windowClass = !window.className.empty() ? window.className : window.instanceName;
    if (!windowClass.empty()) {
        identity.key = "class:" + windowClass;
        identity.name = windowClass;
    } else if (!process.executable.empty()) {
        // The full path is the key, so programs of the same file name in different folders stay
        // separate: /opt/a/run gives "program:/opt/a/run" and the name "run".
        identity.key = "program:" + process.executable.string();
        identity.name = process.executable.filename().string();
    } else {
        // Nothing names it: the window is an application of its own.
        identity.key = "window:" + std::to_string(window.id);
        identity.name = window.title;
    }
    identity.executable = process.executable;
    return identity;
}

} // namespace

ApplicationIdentity matchApplication(const WindowFacts& window, const ProcessFacts& process,
                                     const DesktopEntryIndex& index) {
    if (const auto* item = index.byId(window.applicationId)) {
        return fromItem(Source::applicationId, *item, process);
    }
    if (auto identity = launcherIdentity(process, index)) {
        return *identity;
    }
    if (const auto* item = index.byId(process.sandboxApplicationId)) {
        return fromItem(Source::sandbox, *item, process);
    }
    // Both parts are tried here before any id is compared, so a StartupWMClass hit on the instance
    // name beats an id hit on the class name.
    for (const auto* windowClass : {&window.className, &window.instanceName}) {
        if (const auto* item = index.byStartupWMClass(*windowClass)) {
            return fromItem(Source::startupWMClass, *item, process);
        }
    }
    for (const auto* windowClass : {&window.className, &window.instanceName}) {
        if (const auto* item = index.byIdIgnoringCase(asciiLowercased(*windowClass))) {
            return fromItem(Source::desktopFileId, *item, process);
        }
    }
    // Wrapped as a one-element command line so that `programName` serves both; the executable is
    // tried before the arguments.
    const std::vector<std::string> executableLine{process.executable.string()};
    for (const auto* commandLine : {&executableLine, &process.commandLine}) {
        if (const auto* item = index.byProgram(DesktopEntryIndex::programName(*commandLine))) {
            return fromItem(Source::executable, *item, process);
        }
    }
    return byWindowClass(window, process);
}

} // namespace korvane
