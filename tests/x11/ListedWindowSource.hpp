/*
 * Supplies the switcher with windows taken from the platform's window list and, when asked to
 * focus one, only records its id in `focused`, in the order of the calls. Both the window list and
 * the thumbnail are delivered through the host's scheduler and not inside the call, so a caller
 * has to let the scheduler run before its completion is called.
 */
#pragma once

#include "Platform/DesktopPlatform.hpp"
#include "Views/WindowPreview/AltTabWindowSource.hpp"

namespace korvane::test {

// The switcher's windows for host tests and benchmarks: every window of the window-server list
// with its number, owner and title, focused through Accessibility. No thumbnails.
class ListedWindowSource : public AltTabWindowSource {
public:
    explicit ListedWindowSource(DesktopPlatform& host) : host_(host) {}

    void allWindows(std::function<void(std::vector<SystemWindow>)> completion) override {
        std::vector<SystemWindow> windows;
        const auto list = host_.windowList().copyWindowInfo(WindowListOption::onScreenOnly, nullWindowID);
        // A failed query counts as an empty list, so the completion still runs, with no windows.
        for (const PropertyDictionary& info : list.value_or(std::vector<PropertyDictionary>{})) {
            // A missing key and a value of another type both give an empty string; `number` below
            // gives 0 in the same cases.
            const auto text = [&](const char* key) {
                const auto found = info.find(key);
                const auto* value = found != info.end() ? found->second.get<std::string>() : nullptr;
                return value != nullptr ? *value : std::string();
            };
            const auto number = [&](const char* key) {
                const auto found = info.find(key);
                const auto* value = found != info.end() ? found->second.get<std::int64_t>() : nullptr;
                return value != nullptr ? *value : 0;
            };
            // The frame is the same for each window, 400 by 300 at the origin, whatever its real
            // place on screen.
            windows.push_back(SystemWindow{static_cast<std::uint32_t>(number(WindowInfoKey::number)),
                                           static_cast<std::int32_t>(number(WindowInfoKey::ownerPID)),
                                           std::nullopt, text(WindowInfoKey::ownerName),
                                           text(WindowInfoKey::name), Rect(0, 0, 400, 300), true});
        }
        // The task runs after this call has returned, so it holds its own copy of the windows.
        host_.scheduler().post([completion = std::move(completion), windows] { completion(windows); });
    }
    bool isEligible(const SystemWindow& window) const override { return !window.title.empty(); }
    void thumbnail(std::uint32_t, std::function<void(Thumbnail)> completion) override {
        host_.scheduler().post([completion = std::move(completion)] { completion({}); });
    }
    void focusWindow(const SystemWindow& window) override { focused.push_back(window.windowID); }
    void openScreenRecordingSettings() override {}

    std::vector<std::uint32_t> focused;

private:
    // Held by reference: the platform has to outlive this source.
    DesktopPlatform& host_;
};

} // namespace korvane::test
