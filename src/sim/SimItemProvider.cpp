/*
 * Holds one type with either an item or an error, set by the factory functions. A load of that
 * type only stores its completion, and complete later calls it with the error or the item. The
 * item is not used up, so it can be loaded again.
 */
#include "SimItemProvider.hpp"

namespace korvane {

std::shared_ptr<SimItemProvider> SimItemProvider::file(Item item) {
    auto provider = std::make_shared<SimItemProvider>();
    provider->type_ = fileURLType;
    provider->item_ = std::move(item);
    return provider;
}

std::shared_ptr<SimItemProvider> SimItemProvider::failing(std::string error) {
    auto provider = std::make_shared<SimItemProvider>();
    provider->type_ = fileURLType;
    provider->error_ = std::move(error);
    return provider;
}

std::shared_ptr<SimItemProvider> SimItemProvider::text(std::string text) {
    auto provider = std::make_shared<SimItemProvider>();
    provider->type_ = "public.utf8-plain-text";
    provider->item_ = std::move(text);
    return provider;
}

std::shared_ptr<SimItemProvider> SimItemProvider::offering(std::string type, Item item) {
    auto provider = std::make_shared<SimItemProvider>();
    provider->type_ = std::move(type);
    provider->item_ = std::move(item);
    return provider;
}

bool SimItemProvider::hasItemConformingTo(std::string_view typeIdentifier) const {
    // Types are compared as plain text, so a more general type does not match.
    return typeIdentifier == type_;
}

void SimItemProvider::loadItem(std::string_view typeIdentifier, LoadCompletion completion) {
    if (typeIdentifier != type_) {
        // A wrong type is answered at once, without waiting for complete, and leaves a pending
        // load alone.
        completion(std::nullopt, "The item is not of the requested type.");
        return;
    }
    pending_ = std::move(completion);
}

void SimItemProvider::complete() {
    if (!pending_) {
        return;
    }
    auto completion = std::move(pending_);
    // A moved-from function is in an unspecified state, so it is cleared explicitly. Doing so
    // before the call lets the completion start a new load without losing it.
    pending_ = nullptr;
    if (error_) {
        completion(std::nullopt, error_);
    } else {
        completion(item_, std::nullopt);
    }
}

} // namespace korvane
