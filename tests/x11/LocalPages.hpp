#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::test {

// Writes a local page to `file`, titled and saying `title`, so that a browser showing it names its
// tab so, and running `script` (JavaScript) as it loads; its file:// address.
std::string writeLocalPage(const std::filesystem::path& file, const std::string& title,
                           const std::string& script = {});
// One such page per title in `folder` (made when missing); their addresses, in order.
std::vector<std::string> writeLocalPages(const std::filesystem::path& folder,
                                         const std::vector<std::string>& titles);

} // namespace korvane::test
