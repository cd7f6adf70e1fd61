/*
 * Runs a dbus-daemon in a temporary folder and can point the process's environment at it. start()
 * makes the folder, fills in the configuration template, launches the daemon with the write end of
 * a pipe and waits for one line on the other end, the address. The folder is owned from the moment
 * it exists, so a later failure removes it again. startAsSessionBus() adds the message on standard
 * error and the environment change.
 */
#include "SessionBus.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace korvane::test {

namespace {

// The configuration with every @FOLDER@ replaced by `folder`; empty when the template is unreadable.
std::string configurationFor(const std::filesystem::path& folder) {
    std::ostringstream text;
    text << std::ifstream(KORVANE_SESSION_BUS_CONFIG).rdbuf();
    std::string configuration = text.str();
    const std::string placeholder = "@FOLDER@";
    // The search resumes after the inserted path, so a folder name that held the placeholder
    // itself could not make this loop forever.
    for (auto at = configuration.find(placeholder); at != std::string::npos;
         at = configuration.find(placeholder, at + folder.string().size())) {
        configuration.replace(at, placeholder.size(), folder.string());
    }
    return configuration;
}

} // namespace

void SessionBus::RemoveFolder::operator()(std::filesystem::path* folder) const {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the unique_ptr's
    // destructor.
    std::filesystem::remove_all(*folder, ignored);
    delete folder;
}

std::optional<SessionBus> SessionBus::start(std::string& whyNot, std::chrono::seconds bound) {
    if (!hasProgram("dbus-daemon")) {
        whyNot = "dbus-daemon is not installed (scripts/setup installs it)";
        return std::nullopt;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bus-XXXXXX").string();
    // mkdtemp writes the real name over the X's in this buffer, so pattern holds the folder's path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        whyNot = "no folder for the session bus";
        return std::nullopt;
    }
    Folder folder(new std::filesystem::path(pattern));
    const auto file = *folder / "session-bus.conf";
    const std::string configuration = configurationFor(*folder);
    std::error_code error;
    std::filesystem::create_directory(*folder / "services", error);
    // The temporary stream is closed at the end of the condition, so the configuration is written
    // out before the daemon opens it.
    if (configuration.empty() || error || !(std::ofstream(file) << configuration)) {
        whyNot = "the session bus's configuration could not be written in " + folder->string();
        return std::nullopt;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        whyNot = "no pipe for the session bus's address";
        return std::nullopt;
    }
    // The bus writes its address once it listens: that is waited for, not polled for.
    auto daemon = ChildProcess::start({"dbus-daemon", "--config-file=" + file.string(), "--nofork",
                                       "--print-address=" + std::to_string(fds[1])});
    // While this copy stayed open, the read end could not reach end of file when the daemon died
    // early, and the wait could last the whole bound.
    close(fds[1]);
    const auto address =
        daemon ? readLine(fds[0], std::chrono::steady_clock::now() + bound) : std::optional<std::string>();
    close(fds[0]);
    if (!daemon) {
        whyNot = "dbus-daemon could not be started";
        return std::nullopt;
    }
    if (!address) {
        const std::string ended = daemon->howItEnded();
        whyNot = ended.empty()
                     ? "the session bus reported no address within " + std::to_string(bound.count()) + " s"
                     : "the session bus " + ended + " before it reported its address";
        return std::nullopt;
    }
    return SessionBus(std::move(folder), *address, std::move(*daemon));
}

std::optional<SessionBus> SessionBus::startAsSessionBus() {
    std::string whyNot;
    auto bus = start(whyNot);
    if (!bus) {
        std::cerr << "No session bus: " << whyNot << "\n";
        return std::nullopt;
    }
    bus->makeSessionBus();
    return bus;
}

void SessionBus::makeSessionBus() const {
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    // An inherited address would lead a program past this bus to the desktop's accessibility bus.
    unsetenv("AT_SPI_BUS_ADDRESS");
}

} // namespace korvane::test
