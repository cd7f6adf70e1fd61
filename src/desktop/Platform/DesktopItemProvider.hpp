#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/ItemProvider.hpp"

#include <QUrl>

namespace korvane {

// One URL of a Qt drop. Qt hands a drop's URLs over at once; the load still completes on a later
// turn of the loop, as every provider's does.
class DesktopItemProvider : public ItemProvider {
public:
    DesktopItemProvider(QUrl url, Scheduler& loop) : url_(std::move(url)), loop_(loop) {}

    // Local files are file URLs (a desktop entry also an application); every URL is a URL.
    bool hasItemConformingTo(std::string_view typeIdentifier) const override;
    void loadItem(std::string_view typeIdentifier, LoadCompletion completion) override;

private:
    QUrl url_;
    Scheduler& loop_;
};

} // namespace korvane
