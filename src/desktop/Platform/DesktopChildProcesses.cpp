/*
 * Starts a program and blocks the calling thread until it ends, giving either a status or an error
 * text.
 */
#include "Platform/DesktopChildProcesses.hpp"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane {

ChildProcessResult DesktopChildProcesses::runAndWait(const std::filesystem::path& executable,
                                                     const std::vector<std::string>& arguments) {
    // Owns the characters that argv points to, so it must be complete before the pointers are
    // taken.
    std::vector<std::string> words{executable.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn returns its error instead of setting errno, unlike waitpid below.
    if (const int error = ::posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ);
        error != 0) {
        return {std::nullopt, std::strerror(error)};
    }
    int status = 0;
    // A signal can interrupt the wait with EINTR; without the retry the child would be left
    // unreaped.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return {std::nullopt, std::strerror(errno)};
        }
    }
    // A program ended by a signal reports the signal's number, as the platform's task does.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status), {}};
}

} // namespace korvane
