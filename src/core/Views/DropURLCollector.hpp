#pragma once

#include "Foundation/Scheduler.hpp"
#include "Foundation/Url.hpp"
#include "Platform/ItemProvider.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// The URLs one drop gathers while its dragged items load. Loads may complete anywhere, so the
// list is guarded; the drop is applied once, after the last load, with everything gathered. A
// drop onto a dock's row gathers in this one; the folder popover and the shelf have their own.
class DropURLCollector {
public:
    // What one kind of drop logs (string literals): a load that failed, whose format takes the
    // error's description, and, where that is logged as well, a loaded value naming no file.
    struct LogLines {
        std::string_view loadFailed;
        std::string_view notAFile = {};
    };

    // Turns what a dragged item loaded into a URL; none when it names none. Runs on any thread.
    using Conversion = std::optional<Url> (*)(const ItemProvider::Item& loaded);

    // Loads the file locations the dragged items offer, each turned into a URL by `url`; false,
    // loading nothing, when no item offers one. Once the last load has ended, `apply` runs on
    // `loop` with the file URLs gathered, in arrival order, in a new `Collector`.
    template <class Collector = DropURLCollector>
    static bool collectFiles(const std::vector<std::shared_ptr<ItemProvider>>& providers, Scheduler& loop,
                             LogLines lines, Conversion url, std::function<void(std::vector<Url>)> apply) {
        auto files = fileProviders(providers);
        if (files.empty()) {
            return false;
        }
        const std::size_t expected = files.size();
        loadFiles(std::move(files), std::make_shared<Collector>(expected), loop, lines, url,
                  std::move(apply));
        return true;
    }

    // `expected`: how many loads the drop waits for.
    explicit DropURLCollector(std::size_t expected = 0) : pending_(expected) {}

    void add(const Url& url);
    // Takes every URL gathered so far, in the order they arrived, and leaves the list empty.
    std::vector<Url> drain();
    // One load has ended, with or without a URL; true for the last of them.
    bool finishOne();

private:
    // The dragged items that offer a file location.
    static std::vector<std::shared_ptr<ItemProvider>>
    fileProviders(const std::vector<std::shared_ptr<ItemProvider>>& providers);
    static void loadFiles(std::vector<std::shared_ptr<ItemProvider>> providers,
                          std::shared_ptr<DropURLCollector> collector, Scheduler& loop, LogLines lines,
                          Conversion url, std::function<void(std::vector<Url>)> apply);

    std::mutex lock_;
    std::vector<Url> urls_;
    std::size_t pending_;
};

} // namespace korvane
