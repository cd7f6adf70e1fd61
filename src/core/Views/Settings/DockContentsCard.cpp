#include "Views/Settings/DockContentsCard.hpp"

namespace korvane {

std::vector<DockContentsCard::ItemRow> DockContentsCard::itemRows(const DockConfiguration& draft) {
    std::vector<ItemRow> rows;
    for (const DockItem& item : draft.items) {
        rows.push_back(
            {item.id(), item.label(), itemKindLabel(item), item.kind.tag() == DockItem::Kind::Tag::app});
    }
    return rows;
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

std::string DockContentsCard::itemKindLabel(const DockItem& item) {
    using Tag = DockItem::Kind::Tag;
    switch (item.kind.tag()) {
    case Tag::app:
        return "Application";
    case Tag::file:
        return "File";
    case Tag::url:
        return "Link";
    case Tag::stack:
        return "App Folder";
    case Tag::widget:
        return item.kind.widget()->displayName();
    case Tag::separator:
        return "Separator";
    }
    return {};
}

std::vector<std::pair<std::string, DockWidget>> DockContentsCard::widgetMenu() {
    std::vector<std::pair<std::string, DockWidget>> entries;
    for (const DockWidget& widget : DockWidget::allInsertable()) {
        entries.emplace_back(widget.displayName(), widget);
    }
    return entries;
}

} // namespace korvane
