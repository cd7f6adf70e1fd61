#include "Platform/ChildLauncher.hpp"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

namespace korvane {
namespace {

ChildLauncher::Launched spawn(const std::filesystem::path& program, int socket) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // korvane catches some signals and its threads block others: the child starts with none of it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string name = program.string();
    char* argv[] = {name.data(), nullptr};
    ChildLauncher::Launched launched;
    launched.error = ::posix_spawn(&launched.pid, name.c_str(), &actions, &attributes, argv, environ);
    if (launched.error != 0) {
        launched.pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return launched;
}

} // namespace

ChildLauncher::ChildLauncher() : thread_([this] { serve(); }) {}

ChildLauncher::~ChildLauncher() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    // The thread only ever waits for work or starts a program, which returns once it runs.
    thread_.join();
}

ChildLauncher::Launched ChildLauncher::launch(const std::filesystem::path& program, int socket) {
    std::unique_lock lock(mutex_);
    // One launch at a time: wait for an earlier caller's to be taken.
    wake_.wait(lock, [this] { return !job_; });
    Launched launched;
    bool done = false;
    job_ = [&] {
        launched = spawn(program, socket);
        done = true;
    };
    wake_.notify_all();
    wake_.wait(lock, [&] { return done; });
    return launched;
}

void ChildLauncher::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || job_; });
        if (ending_) {
            return;
        }
        // Run under the lock: the caller waits for it anyway, and spawning returns once the child runs.
        job_();
        job_ = nullptr;
        wake_.notify_all();
    }
}

} // namespace korvane
