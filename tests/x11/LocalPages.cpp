/*
 * Writes small HTML pages named page1.html, page2.html and so on, replacing files already there
 * under those names.
 */
#include "LocalPages.hpp"

#include <fstream>

namespace korvane::test {

namespace {

std::string writeLocalPage(const std::filesystem::path& file, const std::string& title) {
    // The temporary stream closes at the end of this statement, so the page is complete before its
    // address is handed out.
    std::ofstream(file) << "<!doctype html><title>" << title << "</title><p>" << title << "</p>";
    return "file://" + file.string();
}

} // namespace

std::vector<std::string> writeLocalPages(const std::filesystem::path& folder,
                                         const std::vector<std::string>& titles) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        addresses.push_back(writeLocalPage(folder / ("page" + std::to_string(i + 1) + ".html"), titles[i]));
    }
    return addresses;
}

} // namespace korvane::test
