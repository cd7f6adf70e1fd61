/*
 * Computes which part of the item list is on screen, and fills in the open panels and widget menu
 * that add to or change a dock's contents. Nothing is stored here: each call builds its result
 * from its arguments or from fixed choices.
 */
#include "Views/Settings/DockContentsCard.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {

std::size_t DockContentsCard::listedRows(std::size_t itemCount) {
    return std::min(itemCount, listedRowsMax);
}

DockContentsCard::ShownRows DockContentsCard::shownRows(double offset, double height, double pitch,
                                                        std::size_t count) {
    // Rejecting a zero pitch here also keeps the divisions below valid.
    if (count == 0 || pitch <= 0 || height <= 0) {
        return {0, 0};
    }
    // Row i covers [i * pitch, (i + 1) * pitch); the one whose top is the viewport's bottom edge
    // does not show.
    const double top = std::max(offset, 0.0);
    const double rows = static_cast<double>(count);
    // With pitch 40, height 100 and offset 60, first is floor(1.5) = 1 and end is ceil(4.0) = 4,
    // so rows 1 to 3 show. Clamping comes before the cast because converting an out-of-range
    // double to an integer is undefined; an offset far past the list gives an empty range at
    // `count`.
    const auto first = static_cast<std::size_t>(std::clamp(std::floor(top / pitch), 0.0, rows));
    const auto end = static_cast<std::size_t>(std::clamp(std::ceil((top + height) / pitch), 0.0, rows));
    return {std::min(first, end), end};
}

OpenPanelRequest DockContentsCard::addAppPanel() {
    OpenPanelRequest request;
    request.title = "Add App to Dock";
    request.prompt = "Add";
    request.allowedTypes = {ChoosableFileType::application};
    request.allowsMultipleSelection = true;
    request.canChooseDirectories = false;
    request.canChooseFiles = true;
    request.startFolder = OpenPanelRequest::StartFolder::applications;
    return request;
}

OpenPanelRequest DockContentsCard::iconPanel() {
    OpenPanelRequest request;
    request.title = "Choose Replacement Icon";
    request.prompt = "Use Icon";
    request.allowedTypes = {ChoosableFileType::pngImage, ChoosableFileType::jpegImage,
                            ChoosableFileType::tiffImage, ChoosableFileType::icnsImage};
    request.allowsMultipleSelection = false;
    request.canChooseFiles = true;
    return request;
}

std::vector<std::pair<std::string, DockWidget>> DockContentsCard::widgetMenu() {
    std::vector<std::pair<std::string, DockWidget>> entries;
    for (const DockWidget& widget : DockWidget::allInsertable()) {
        entries.emplace_back(widget.displayName(), widget);
    }
    return entries;
}

} // namespace korvane
