/*
 * Gathers the file URLs of one drop while its items load. The providers that offer a file location
 * are picked first, and their number is the count of loads to wait for. Each load's completion
 * adds its URL, if it has one, and then reports its end; the last one posts a single call to the
 * loop, which drains the list. The lock guards both list and count.
 */
#include "Views/DropURLCollector.hpp"

#include "Foundation/Logger.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace korvane {

std::vector<std::shared_ptr<ItemProvider>>
DropURLCollector::fileProviders(const std::vector<std::shared_ptr<ItemProvider>>& providers) {
    std::vector<std::shared_ptr<ItemProvider>> kept;
    // Null providers are left out here, so loadFiles can dereference each one.
    std::copy_if(providers.begin(), providers.end(), std::back_inserter(kept), [](const auto& provider) {
        return provider && provider->hasItemConformingTo(ItemProvider::fileURLType);
    });
    return kept;
}

void DropURLCollector::loadFiles(std::vector<std::shared_ptr<ItemProvider>> providers,
                                 std::shared_ptr<DropURLCollector> collector, Scheduler& loop, LogLines lines,
                                 Conversion url, std::function<void(std::vector<Url>)> apply) {
    auto applied = std::make_shared<std::function<void(std::vector<Url>)>>(std::move(apply));
    for (const auto& provider : providers) {
        provider->loadItem(ItemProvider::fileURLType, [collector, applied, lines, url,
                                                       &loop](std::optional<ItemProvider::Item> loaded,
                                                              std::optional<std::string> error) {
            if (error) {
                Logger::dock().error(lines.loadFailed, *error);
            } else if (const auto file = loaded ? url(*loaded) : std::nullopt; file && file->isFileUrl()) {
                collector->add(*file);
            } else if (!lines.notAFile.empty()) {
                Logger::dock().error(lines.notAFile);
            }
            // Reached after a failure too, or the count would never run out: with three loads and
            // one failing, it goes 3, 2, 1, 0 and two URLs are applied.
            if (collector->finishOne()) {
                loop.post([collector, applied] { (*applied)(collector->drain()); });
            }
        });
    }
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
    // The test for zero comes first because the unsigned count would wrap around.
    return pending_ > 0 && --pending_ == 0;
}

} // namespace korvane
