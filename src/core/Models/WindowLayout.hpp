#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/Uuid.hpp"
#include "Models/CGRectCodable.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

// A named snapshot of where the user's application windows were, captured once and never
// changed afterwards.
class WindowLayout {
public:
    static constexpr std::int64_t currentSchemaVersion = 1;

    // One captured window.
    class WindowEntry {
    public:
        // Every entry gets a new identity, even two built from the same window.
        WindowEntry(std::uint32_t windowID, std::string ownerBundleID, std::int32_t ownerPID,
                    std::string windowTitle, const Rect& frame, std::string screenUUID,
                    bool isMinimized = false, bool isFullScreen = false);

        const Uuid& id() const { return id_; }
        // The window server's number of the window, or its position in its application's list.
        std::uint32_t windowID;
        std::string ownerBundleID;
        std::int32_t ownerPID;
        std::string windowTitle;
        CGRectCodable frame;
        // The display's identifier, or "unknown" when the capture found none.
        std::string screenUUID;
        bool isMinimized;
        bool isFullScreen;

    private:
        friend struct JsonCoding<WindowEntry>;
        WindowEntry(Uuid id, std::uint32_t windowID, std::string ownerBundleID, std::int32_t ownerPID,
                    std::string windowTitle, CGRectCodable frame, std::string screenUUID, bool isMinimized,
                    bool isFullScreen);

        Uuid id_;
    };

    // The counts of one restore, shown to the user and never stored.
    struct RestoreResult {
        struct Failure {
            WindowEntry entry;
            std::string reason;
        };
        std::int64_t restored = 0;
        std::int64_t skipped = 0;
        std::vector<Failure> failed;

        // Nothing failed and nothing was passed over, however many windows were put back.
        bool isFullSuccess() const { return failed.empty() && skipped == 0; }
    };

    // Stamps `capturedAt` with the present time.
    explicit WindowLayout(std::string name, std::vector<WindowEntry> entries = {});
    WindowLayout(Uuid id, std::string name, std::vector<WindowEntry> entries = {});

    const Uuid& id() const { return id_; }
    std::int64_t schemaVersion = currentSchemaVersion;
    std::string name;
    Date capturedAt;
    // In capture order.
    std::vector<WindowEntry> entries;

private:
    friend struct JsonCoding<WindowLayout>;
    WindowLayout(Uuid id, std::string name, std::vector<WindowEntry> entries, Date capturedAt);

    Uuid id_;
};

template <> struct JsonCoding<WindowLayout::WindowEntry> {
    static WindowLayout::WindowEntry decode(const JsonValue& j, const std::string& path);
    static Json encode(const WindowLayout::WindowEntry& v);
};

// Strict: every key is required, and one bad entry loses the whole layout.
template <> struct JsonCoding<WindowLayout> {
    static WindowLayout decode(const JsonValue& j, const std::string& path);
    static Json encode(const WindowLayout& v);
};

} // namespace korvane
