#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::test {

// How Debian's firefox-esr is started by the tests and the benchmark: with accessibility on, a
// fresh profile in `folder` that asks for no update, no first-run page, no telemetry and nothing
// else from the network, and one tab per title, each a local page of that title. The command's
// first word is `env` (which runs the browser in its own process), so its process is the browser's.
std::vector<std::string> firefoxCommand(const std::filesystem::path& folder,
                                        const std::vector<std::string>& pageTitles);

} // namespace korvane::test
