#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::watchdog {

// Runs the program directly, without a shell, and blocks until it has exited. A program that cannot
// be started is ignored; the exit status is not looked at.
void runAndWait(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

} // namespace korvane::watchdog
