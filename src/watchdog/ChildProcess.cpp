/*
 * Starts a program with posix_spawn and reaps it with waitpid.
 */
#include "ChildProcess.hpp"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::watchdog {

void runAndWait(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{executable.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        // The pointers lead into the strings of words, which must not change until the spawn
        // returns.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace korvane::watchdog
