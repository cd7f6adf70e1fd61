#include "SimWorkspace.hpp"

#include "SimImages.hpp"

#include <algorithm>

namespace korvane {

void SimWorkspace::openApplication(const Url& url, const OpenConfiguration& configuration,
                                   OpenCompletion completion) {
    opened_.push_back({url, configuration});
    complete(std::move(completion));
}

void SimWorkspace::openUrls(const std::vector<Url>& urls, const Url& applicationUrl,
                            const OpenConfiguration& configuration, OpenCompletion completion) {
    openedDocuments_.push_back({urls, applicationUrl, configuration});
    complete(std::move(completion));
}

bool SimWorkspace::openUrl(const Url& url) {
    if (std::find(unopenableUrls.begin(), unopenableUrls.end(), url) != unopenableUrls.end()) {
        return false;
    }
    openedUrls_.push_back(url);
    return true;
}

void SimWorkspace::activateFileViewerSelectingUrls(const std::vector<Url>& urls) {
    revealed_.push_back(urls);
}

Image SimWorkspace::iconForFile(const std::filesystem::path& path) const {
    return SimImages::solid(32, 32, 0x808080FF, "file-icon:" + path.string());
}

std::optional<std::string> SimWorkspace::bundleIdentifier(const Url& bundleUrl) const {
    const auto it = bundles.find(bundleUrl);
    return it == bundles.end() ? std::nullopt : it->second;
}

void SimWorkspace::complete(OpenCompletion completion) {
    if (completion) {
        scheduler_.post(
            [completion = std::move(completion), error = openApplicationError] { completion(error); });
    }
}

} // namespace korvane
