#include "Views/DropURLCollector.hpp"

#include "Foundation/Logger.hpp"
#include "Views/DockBarDrops.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace korvane {

bool DropURLCollector::collectFiles(const std::vector<std::shared_ptr<ItemProvider>>& providers,
                                    Scheduler& loop, LogLines lines,
                                    std::function<void(std::vector<Url>)> apply) {
    std::vector<std::shared_ptr<ItemProvider>> kept;
    std::copy_if(providers.begin(), providers.end(), std::back_inserter(kept), [](const auto& provider) {
        return provider && provider->hasItemConformingTo(ItemProvider::fileURLType);
    });
    if (kept.empty()) {
        return false;
    }
    auto collector = std::make_shared<DropURLCollector>(kept.size());
    auto applied = std::make_shared<std::function<void(std::vector<Url>)>>(std::move(apply));
    for (const auto& provider : kept) {
        provider->loadItem(ItemProvider::fileURLType,
                           [collector, applied, lines, &loop](std::optional<ItemProvider::Item> loaded,
                                                              std::optional<std::string> error) {
                               if (error) {
                                   Logger::dock().error(lines.loadFailed, *error);
                               } else if (const auto url = loaded ? DockBarDrops::url(*loaded) : std::nullopt;
                                          url && url->isFileUrl()) {
                                   collector->add(*url);
                               } else if (!lines.notAFile.empty()) {
                                   Logger::dock().error(lines.notAFile);
                               }
                               if (collector->finishOne()) {
                                   loop.post([collector, applied] { (*applied)(collector->drain()); });
                               }
                           });
    }
    return true;
}

void DropURLCollector::add(const Url& url) {
    const std::lock_guard guard(lock_);
    urls_.push_back(url);
}

std::vector<Url> DropURLCollector::drain() {
    const std::lock_guard guard(lock_);
    return std::exchange(urls_, {});
}

bool DropURLCollector::finishOne() {
    const std::lock_guard guard(lock_);
    return pending_ > 0 && --pending_ == 0;
}

} // namespace korvane
