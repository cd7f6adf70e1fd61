#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::test {

// How Debian's chromium is started by the tests and the benchmark: with its browser's interface on
// the accessibility bus once the bus says accessibility is on, a fresh profile in `folder` that
// asks nothing of the network (no first-run page, sync, component or background updates), and one
// tab per title, each a local page of that title. Started
// as the leader of a process group, all of it ends with the group, but for its crash handler,
// which leaves the group (a session of its own) and ends itself once the browser is gone.
std::vector<std::string> chromiumCommand(const std::filesystem::path& folder,
                                         const std::vector<std::string>& pageTitles);

} // namespace korvane::test
