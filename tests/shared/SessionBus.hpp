#pragma once

#include "ChildProcess.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace korvane::test {

// A session bus of a test's own, from a configuration it writes in a fresh folder of its own: the
// bus starts only the services in that folder's "services", never one installed on the machine, so
// a desktop's portal, settings or accessibility service cannot answer in place of the test's own.
class SessionBus {
public:
    // nullopt with `whyNot` filled when the configuration cannot be written or the bus does not
    // report its address within `bound`.
    static std::optional<SessionBus> start(std::string& whyNot,
                                           std::chrono::seconds bound = std::chrono::seconds(60));

    // For a test program's main, before Qt starts: a bus made the program's session bus, or
    // nullopt once the reason is on standard error.
    static std::optional<SessionBus> startAsSessionBus();

    const std::string& address() const { return address_; }
    // Makes this bus the session bus of this process and of the programs it starts next, with no
    // accessibility bus of the desktop's named to them.
    void makeSessionBus() const;

private:
    struct RemoveFolder {
        void operator()(std::filesystem::path* folder) const;
    };
    using Folder = std::unique_ptr<std::filesystem::path, RemoveFolder>;

    SessionBus(Folder folder, std::string address, ChildProcess daemon)
        : folder_(std::move(folder)), address_(std::move(address)), daemon_(std::move(daemon)) {}

    // Declared first, removed last: the bus ends before its folder goes.
    Folder folder_;
    std::string address_;
    ChildProcess daemon_;
};

} // namespace korvane::test
