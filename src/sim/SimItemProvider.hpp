#pragma once

#include "Platform/ItemProvider.hpp"

#include <memory>
#include <vector>

namespace korvane {

// A dragged item whose load completes only when the test says so, so that a test can let other
// changes land while a drop is still loading.
class SimItemProvider : public ItemProvider {
public:
    // Offers a file URL that loads as `item`, or fails with `error`.
    static std::shared_ptr<SimItemProvider> file(Item item);
    static std::shared_ptr<SimItemProvider> failing(std::string error);
    // Offers only a type other than a file URL.
    static std::shared_ptr<SimItemProvider> text(std::string text);
    // Offers `item` under one type only (ItemProvider::urlType, applicationType…).
    static std::shared_ptr<SimItemProvider> offering(std::string type, Item item);

    bool hasItemConformingTo(std::string_view typeIdentifier) const override;
    void loadItem(std::string_view typeIdentifier, LoadCompletion completion) override;

    // Completes the pending load, if any.
    void complete();
    bool isLoading() const { return static_cast<bool>(pending_); }

private:
    std::string type_;
    std::optional<Item> item_;
    std::optional<std::string> error_;
    LoadCompletion pending_;
};

} // namespace korvane
