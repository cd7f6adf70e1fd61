#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::test {

// One local page per title in `folder` (made when missing), titled and saying its title, so that
// a browser showing it names its tab so; their file:// addresses, in order.
std::vector<std::string> writeLocalPages(const std::filesystem::path& folder,
                                         const std::vector<std::string>& titles);

} // namespace korvane::test
