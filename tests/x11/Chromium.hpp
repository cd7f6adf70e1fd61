#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::test {

// How Debian's chromium is started by the tests and the benchmark: with its browser's interface on
// the accessibility bus, a fresh profile in `folder` that asks nothing of the network (no first-run
// page, sync, component or background updates), and one tab per title, each a local page of that
// title. `extraArguments` come before the pages.
std::vector<std::string> chromiumCommand(const std::filesystem::path& folder,
                                         const std::vector<std::string>& pageTitles,
                                         const std::vector<std::string>& extraArguments = {});

} // namespace korvane::test
