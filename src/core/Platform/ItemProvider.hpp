#pragma once

#include "Foundation/Base64.hpp"
#include "Foundation/Url.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace korvane {

// One dragged thing as its source offers it. Its data is loaded on request and arrives later,
// on the main loop, once the source has produced it; the load may fail.
class ItemProvider {
public:
    // The uniform type of a file's location.
    static constexpr const char* fileURLType = "public.file-url";
    // Any URL, a web link's included.
    static constexpr const char* urlType = "public.url";
    // An application itself (here: its desktop entry).
    static constexpr const char* applicationType = "com.apple.application";

    // What a load can hand back: a URL, a URL's data representation, or text.
    using Item = std::variant<Url, Bytes, std::string>;
    // Either an item (nullopt when the source had none) or the error's description.
    using LoadCompletion = std::function<void(std::optional<Item> item, std::optional<std::string> error)>;

    virtual ~ItemProvider() = default;
    virtual bool hasItemConformingTo(std::string_view typeIdentifier) const = 0;
    virtual void loadItem(std::string_view typeIdentifier, LoadCompletion completion) = 0;
};

} // namespace korvane
