#pragma once

#include "Foundation/Scheduler.hpp"
#include "Views/WindowPreview/AltTabWindowSource.hpp"

#include <map>
#include <vector>

namespace korvane {

// The switcher's windows as a test lays them out: the list and each thumbnail answer arrive on a
// later turn of the loop; focused windows and settings openings are recorded.
class SimAltTabWindowSource : public AltTabWindowSource {
public:
    explicit SimAltTabWindowSource(Scheduler& loop) : loop_(loop) {}

    void allWindows(std::function<void(std::vector<SystemWindow>)> completion) override {
        loop_.post([completion = std::move(completion), list = windows] { completion(list); });
    }
    // Titled, at least 100 by 100: enough for tests; the real rule belongs to the enumerator.
    bool isEligible(const SystemWindow& window) const override {
        return !window.title.empty() && window.frame.size.width >= 100 && window.frame.size.height >= 100;
    }
    void thumbnail(std::uint32_t windowID, std::function<void(Thumbnail)> completion) override {
        const auto found = thumbnails.find(windowID);
        const Thumbnail answer = found != thumbnails.end() ? found->second : Thumbnail{};
        loop_.post([completion = std::move(completion), answer] { completion(answer); });
    }
    void focusWindow(const SystemWindow& window) override { focused.push_back(window); }
    void openScreenRecordingSettings() override { ++settingsOpenings; }

    // ---- for tests ----
    std::vector<SystemWindow> windows;
    // Answers by window number; unavailable for any other.
    std::map<std::uint32_t, Thumbnail> thumbnails;
    std::vector<SystemWindow> focused;
    int settingsOpenings = 0;

private:
    Scheduler& loop_;
};

} // namespace korvane
