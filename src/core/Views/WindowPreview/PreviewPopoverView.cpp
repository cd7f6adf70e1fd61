/*
 * Turns the model's entries and the permission status into rectangles, texts and callbacks,
 * computed afresh at each call, and resolves pointer positions against the same geometry. layout()
 * places the banner first, and the room it leaves is the strip area in which previewCards() lays
 * out the cards. pointerMoved(), click() and release() rebuild that layout from the caller's
 * scroll offset, which therefore has to match what is on screen, while press() takes the layout
 * already drawn. press() and release() are tied together by the press record in the model. Changes
 * written to the model come back to the host through observe().
 */
#include "Views/WindowPreview/PreviewPopoverView.hpp"

#include "Models/DockStyle.hpp"
#include "Platform/Platform.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Utilities/DockPreviewLayout.hpp"
#include "Utilities/WindowPreviewActions.hpp"
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"

#include <algorithm>
#include <map>

namespace korvane {
namespace {

using Metrics = DockPreviewMetrics;
using Status = ScreenRecordingPermissionMonitor::Status;

// The panel grows by the banner's row and the gap below it.
static_assert(PreviewPopoverView::bannerRowHeight + PreviewPopoverView::stackSpacing ==
              Metrics::permissionBannerHeight);

// The popover's English texts. "preview.noWindows.axLabel" takes the application's name.
const std::map<std::string_view, std::string_view>& strings() {
    // Built at the first call and kept from then on. The views point at string literals, so they
    // stay valid for the whole run.
    static const std::map<std::string_view, std::string_view> table = {
        {"preview.noWindows", "No open windows"},
        {"preview.noWindows.axLabel", "%s has no open windows"},
        {"preview.card.axHint", "Brings this window to the front"},
        {"preview.card.close", "Close"},
        {"preview.permission.denied", "Allow screen recording to see live window previews."},
        {"preview.permission.staleGrant",
         "Screen recording is allowed but not working. Turn it off and on again, then restart Korvane."},
        {"preview.permission.needsRelaunch", "Restart Korvane to start showing live window previews."},
        {"preview.permission.openSettings", "Open Settings"},
        {"preview.permission.restart", "Restart"},
    };
    return table;
}

// Replaces only the first "%s"; a format without one comes back unchanged. The argument is
// inserted as it is, so a "%s" within an application's name is not expanded again.
std::string formatted(std::string format, const std::string& argument) {
    if (const auto at = format.find("%s"); at != std::string::npos) {
        format.replace(at, 2, argument);
    }
    return format;
}

// `granted` shares the denied text merely to complete the switch: layout() asks for a banner only
// while the status is something else.
const char* bannerMessageKey(Status status) {
    switch (status) {
    case Status::staleGrant:
        return "preview.permission.staleGrant";
    case Status::needsRelaunch:
        return "preview.permission.needsRelaunch";
    case Status::denied:
    case Status::granted:
        break;
    }
    return "preview.permission.denied";
}

// The length of `count` cards with gaps only between them: three cards take three card lengths and
// two spacings. Zero has to return early, because `count - 1` is unsigned and would wrap to a huge
// number.
double stripLength(std::size_t count, Metrics::StripAxis axis) {
    if (count == 0) {
        return 0;
    }
    const double card = axis == Metrics::StripAxis::horizontal ? Metrics::cardWidth : Metrics::cardHeight;
    return static_cast<double>(count) * card + static_cast<double>(count - 1) * Metrics::cardSpacing;
}

// A row, centred vertically, padded at both ends: the symbol, the message taking the width left,
// flexible space, the button. The row is as high as the wrapped message needs, at least its
// usual height.
PreviewPermissionBanner bannerIn(const Rect& row, ScreenRecordingPermissionMonitor& monitor,
                                 const std::function<double(const std::string&, double)>& measure) {
    using View = PreviewPopoverView;
    // Read once, so that the message, the button's title and its prominence all describe the same
    // status.
    const Status status = *monitor.status;
    PreviewPermissionBanner banner;
    banner.status = status;
    banner.monitor = &monitor;
    banner.message = View::localized(bannerMessageKey(status));
    banner.isButtonProminent = status != Status::denied;
    banner.buttonTitle = View::localized(banner.isButtonProminent ? "preview.permission.restart"
                                                                  : "preview.permission.openSettings");
    // With the insets above, the message starts 4 + 18 + 8 = 30 from the row's left edge and the
    // button 4 + 110 = 114 from its right edge. A row 400 wide leaves 400 - 114 - 16 - 30 = 240
    // for the message; one narrower than 160 leaves none, hence the clamp to zero below.
    const double messageLeft = row.minX() + View::bannerInset + View::bannerSymbolSize + View::bannerSpacing;
    const double buttonLeft = row.maxX() - View::bannerInset - View::bannerButtonWidth;
    // The flexible space between message and button takes no width, but a spacing on each side.
    const double messageWidth = std::max(0.0, buttonLeft - 2 * View::bannerSpacing - messageLeft);
    // Measured after the width is known, since the wrapped height depends on it.
    const double messageHeight = measure ? measure(banner.message, messageWidth) : View::bannerRowHeight;
    const double height = std::max({View::bannerRowHeight, View::bannerButtonHeight, messageHeight});
    // The height of `row` is ignored; layout() passes zero. A message 40 high makes the banner 40
    // instead of 24, and everything below it moves down by 16. The frame must be final before
    // `middle` is taken, as symbol, message and button are all centred on it.
    banner.frame = Rect(row.minX(), row.minY(), row.width(), height);
    const double middle = banner.frame.midY();
    banner.symbolFrame = Rect(row.minX() + View::bannerInset, middle - View::bannerSymbolSize / 2,
                              View::bannerSymbolSize, View::bannerSymbolSize);
    banner.messageFrame = Rect(messageLeft, middle - messageHeight / 2, messageWidth, messageHeight);
    banner.buttonFrame = Rect(buttonLeft, middle - View::bannerButtonHeight / 2, View::bannerButtonWidth,
                              View::bannerButtonHeight);
    return banner;
}

// Only the geometry, measured from the card's top left corner; previewCards() fills in the rest.
// Icon and close button are centred in the title bar, not in the card.
WindowPreviewCard cardAt(Point origin) {
    WindowPreviewCard card;
    card.frame = Rect(origin, {Metrics::cardWidth, Metrics::cardHeight});
    card.titleBar = Rect(origin, {Metrics::cardWidth, Metrics::titleBarHeight});
    const double middle = origin.y + Metrics::titleBarHeight / 2;
    card.iconFrame =
        Rect(origin.x + PreviewPopoverView::titleBarInset, middle - PreviewPopoverView::titleIconSize / 2,
             PreviewPopoverView::titleIconSize, PreviewPopoverView::titleIconSize);
    card.closeButton =
        Rect(card.frame.maxX() - PreviewPopoverView::titleBarInset - PreviewPopoverView::closeButtonSize,
             middle - PreviewPopoverView::closeButtonSize / 2, PreviewPopoverView::closeButtonSize,
             PreviewPopoverView::closeButtonSize);
    // The title gets what icon and close button leave: it starts 8 + 16 + 6 = 30 from the left and
    // ends 8 + 18 + 6 = 32 before the right edge, so it is 62 narrower than the card, and never
    // negative.
    const double titleStart = card.iconFrame.maxX() + PreviewPopoverView::titleBarSpacing;
    card.titleFrame =
        Rect(titleStart, origin.y,
             std::max(0.0, card.closeButton.minX() - PreviewPopoverView::titleBarSpacing - titleStart),
             Metrics::titleBarHeight);
    card.thumbnailArea =
        Rect(origin.x, origin.y + Metrics::titleBarHeight, Metrics::cardWidth, Metrics::thumbnailHeight);
    return card;
}

// Scales the image to cover the area, keeping its proportions and centring it. A 400 by 400 image
// in a 200 by 100 area takes the larger scale, max(0.5, 0.25) = 0.5, and becomes 200 by 200,
// reaching 50 beyond the area above and below; whoever draws it has to clip. An image without a
// size gets the area itself, which avoids a division by zero.
Rect thumbnailFrameIn(const Rect& area, Size image) {
    if (image.width <= 0 || image.height <= 0) {
        return area;
    }
    const double scale = std::max(area.width() / image.width, area.height() / image.height);
    const double width = image.width * scale;
    const double height = image.height * scale;
    return Rect(area.midX() - width / 2, area.midY() - height / 2, width, height);
}

// The card under `point` in `layout`, and whether the point is on its close button.
const WindowPreviewCard* cardUnder(const PreviewPopoverLayout& layout, Point point, bool* onCloseButton) {
    // A scrolled strip has cards that reach past the strip area. Their hidden parts must not
    // react, for instance where they lie beneath the banner.
    if (!layout.contentArea.contains(point)) {
        return nullptr;
    }
    for (const WindowPreviewCard& card : layout.cards) {
        if (card.frame.contains(point)) {
            // Written only when a card is hit, so callers start it at false. The result points
            // into `layout` and is valid no longer than that layout.
            if (onCloseButton != nullptr) {
                *onCloseButton = card.closeButton.contains(point);
            }
            return &card;
        }
    }
    return nullptr;
}

} // namespace

RoundedRectangle WindowPreviewCard::shape() {
    return {Metrics::cardCornerRadius};
}

double PreviewPopoverView::materialOpacity() {
    return DockStyle::defaultStyle().backgroundAlpha;
}

RoundedRectangle PreviewPopoverView::panelShape() {
    return RoundedRectangle{Metrics::panelCornerRadius};
}

// The view shares ownership of the model but only refers to the monitor and the presenter, so both
// have to outlive it.
PreviewPopoverView::PreviewPopoverView(std::shared_ptr<PreviewPopoverModel> model,
                                       ScreenRecordingPermissionMonitor& screenRecording,
                                       FloatingDockPreviewPresenter& presenter, Size size)
    : model_(std::move(model)), screenRecording_(screenRecording), presenter_(presenter), size_(size) {}

std::string PreviewPopoverView::localized(std::string_view key) {
    const auto found = strings().find(key);
    return std::string(found == strings().end() ? key : found->second);
}

// Halfway, at level 0.5, the ring is 1.5 wide and half accent, and the circle is at 9 %.
PreviewPopoverView::HoverLook PreviewPopoverView::hoverLook(double level) {
    // The faint ring is 1 wide, the accent ring 2; the close circle darkens from 6 % to 12 %.
    return {1 + level, level, 0.06 + 0.06 * level};
}

bool PreviewPopoverView::reduceMotion() {
    return Platform::current().accessibilityDisplay().shouldReduceMotion();
}

bool PreviewPopoverView::isVerticalStrip() const {
    return model_->axis() == Metrics::StripAxis::vertical;
}

// The order matters: the banner's measured height decides where the strip area starts, and the
// cards are placed in what remains. The size is fixed by the constructor, so a taller banner
// shortens the strip area, down to zero, instead of enlarging the panel.
PreviewPopoverLayout PreviewPopoverView::layout(double scrollOffset) const {
    PreviewPopoverLayout out;
    out.size = size_;
    const double padding = Metrics::panelPadding;
    double top = padding;
    if (*screenRecording_.status != Status::granted) {
        out.banner =
            bannerIn(Rect(padding, top, size_.width - 2 * padding, 0), screenRecording_, measureText);
        top = out.banner->frame.maxY() + stackSpacing;
    }
    out.contentArea =
        Rect(padding, top, size_.width - 2 * padding, std::max(0.0, size_.height - top - padding));
    out.stateFrame = Rect(out.contentArea.midX() - stateSize.width / 2,
                          out.contentArea.midY() - stateSize.height / 2, stateSize.width, stateSize.height);
    out.appIcon = model_->item().resolvedIcon();
    const std::string appName = model_->item().label();
    const auto& items = *model_->items;
    if (items.empty()) {
        // An empty list means "no windows" only once the first load has finished; before that it
        // is still loading. The texts are filled in for both cases, and `cards` stays empty.
        out.content = *model_->hasLoadedItems ? PreviewPopoverLayout::Content::empty
                                              : PreviewPopoverLayout::Content::loading;
        out.emptyText = localized("preview.noWindows");
        out.emptyAccessibilityLabel = formatted(localized("preview.noWindows.axLabel"), appName);
        return out;
    }
    out.content = PreviewPopoverLayout::Content::cards;
    out.cards = previewCards(out.contentArea, scrollOffset, out.appIcon, appName);
    return out;
}

std::vector<WindowPreviewCard> PreviewPopoverView::previewCards(const Rect& area, double scrollOffset,
                                                                const Image& appIcon,
                                                                const std::string& appName) const {
    const bool vertical = isVerticalStrip();
    const double step = (vertical ? Metrics::cardHeight : Metrics::cardWidth) + Metrics::cardSpacing;
    const auto& items = *model_->items;
    std::vector<WindowPreviewCard> cards;
    cards.reserve(items.size());
    // Asked once for the whole strip, so all its cards move alike.
    const bool reducesMotion = reduceMotion();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Card 0 starts at the area's leading edge when the offset is zero. With an offset of one
        // and a half steps, card 0 lies at -1.5 steps and card 2 at half a step. Across the strip
        // each card is centred.
        const double along = static_cast<double>(i) * step - scrollOffset;
        const Point origin = vertical ? Point{area.midX() - Metrics::cardWidth / 2, area.minY() + along}
                                      : Point{area.minX() + along, area.midY() - Metrics::cardHeight / 2};
        WindowPreviewCard card = cardAt(origin);
        const PreviewItem& item = items[i];
        card.id = item.id;
        card.tabElement = item.tabElement;
        card.appIcon = appIcon;
        card.appName = appName;
        card.title = item.displayTitle();
        // Looked up by window, not by entry, so the tabs of one window show the same image.
        // Without a capture the card keeps its default thumbnail and frame.
        if (const auto image = model_->thumbnails->find(item.windowID());
            image != model_->thumbnails->end()) {
            card.thumbnail = image->second;
            card.thumbnailFrame = thumbnailFrameIn(card.thumbnailArea, image->second.size());
        }
        card.isHovered = *model_->hoveredItemID == item.id;
        card.reduceMotion = reducesMotion;
        // The callbacks copy the model's pointer and the entry, so they still act on the right
        // window after the list has changed. The presenter is held as a bare pointer and must
        // outlive the cards.
        card.onHover = [model = model_, id = item.id](bool inside) {
            model->hoveredItemID = inside ? std::optional(id) : std::nullopt;
        };
        card.onSelect = [item, presenter = &presenter_] {
            WindowPreviewActions::focus(item);
            presenter->hide();
        };
        card.onClose = [model = model_, item] { model->close(item); };
        card.accessibilityHint = localized("preview.card.axHint");
        card.closeLabel = localized("preview.card.close");
        cards.push_back(std::move(card));
    }
    return cards;
}

std::vector<std::size_t> PreviewPopoverView::cardsShownIn(const PreviewPopoverLayout& layout,
                                                          const Rect& exposed) {
    // Clipped to the strip area first: a card scrolled out of it is left out even where `exposed`
    // would still cover it.
    const Rect visible = layout.contentArea.intersection(exposed);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < layout.cards.size(); ++i) {
        if (layout.cards[i].frame.intersects(visible)) {
            shown.push_back(i);
        }
    }
    return shown;
}

// A strip 700 long in an area of 500 scrolls by 200; one of 300 does not scroll. The visible
// length comes from layout() so that a tall banner, which shortens a vertical strip's area, is
// counted.
double PreviewPopoverView::maxScrollOffset() const {
    const PreviewPopoverLayout shown = layout();
    const double visible = isVerticalStrip() ? shown.contentArea.height() : shown.contentArea.width();
    return std::max(0.0, stripLength(model_->items->size(), model_->axis()) - visible);
}

void PreviewPopoverView::pointerEntered() {
    presenter_.cancelScheduledHide();
}

void PreviewPopoverView::pointerExited() {
    model_->hoveredItemID = std::nullopt;
    presenter_.scheduleHide();
}

void PreviewPopoverView::pointerMoved(Point point, double scrollOffset) {
    const PreviewPopoverLayout shown = layout(scrollOffset);
    const WindowPreviewCard* card = cardUnder(shown, point, nullptr);
    const std::optional<std::string> hovered = *model_->hoveredItemID;
    // While the pointer stays on one card, or between cards with none hovered, nothing is written
    // to the model.
    if ((card != nullptr ? std::optional(card->id) : std::nullopt) == hovered) {
        return;
    }
    // Moving straight from one card to the next needs no leave call for the old one: the model
    // holds a single hovered identifier, and the new one replaces it.
    if (card != nullptr) {
        card->onHover(true);
        return;
    }
    const auto left =
        std::find_if(shown.cards.begin(), shown.cards.end(),
                     [&hovered](const WindowPreviewCard& shownCard) { return shownCard.id == hovered; });
    // The hovered entry may have gone from the list since it was hovered. No card is left to
    // report the leave then, so the identifier is cleared directly.
    if (left != shown.cards.end()) {
        left->onHover(false);
    } else {
        model_->hoveredItemID = std::nullopt;
    }
}

void PreviewPopoverView::click(Point point, double scrollOffset) {
    const PreviewPopoverLayout shown = layout(scrollOffset);
    if (shown.banner && shown.banner->buttonFrame.contains(point)) {
        shown.banner->pressButton();
        return;
    }
    bool onCloseButton = false;
    const WindowPreviewCard* card = cardUnder(shown, point, &onCloseButton);
    if (card == nullptr) {
        return;
    }
    if (onCloseButton) {
        card->onClose();
    } else {
        card->onSelect();
    }
}

void PreviewPopoverView::press(const PreviewPopoverLayout& shown, Point point) {
    // Ends a press whose release never arrived, so that its held reload is shown and it cannot
    // pair with a later release.
    model_->releaseCard();
    if (shown.banner && shown.banner->buttonFrame.contains(point)) {
        shown.banner->pressButton();
        return;
    }
    bool onCloseButton = false;
    if (const WindowPreviewCard* card = cardUnder(shown, point, &onCloseButton)) {
        model_->pressCard({card->id, card->tabElement, onCloseButton});
    }
}

void PreviewPopoverView::release(Point point, double scrollOffset) {
    // Has to come before releaseCard(), which may show a held reload and so move or replace the
    // cards. The pointer was let go over the cards as they stood during the press.
    const PreviewPopoverLayout shown = layout(scrollOffset);
    bool onCloseButton = false;
    const WindowPreviewCard* card = cardUnder(shown, point, &onCloseButton);
    std::optional<WindowPreviewCard> released;
    if (card != nullptr) {
        released = *card;
    }
    // Called before any check, so a release beside the cards also ends the press and lets the
    // waiting reload through.
    const auto press = model_->releaseCard();
    // A tab card is told apart by its tab too: a card drawn at the pressed one's place after a tab
    // before it closed carries the pressed one's identifier, not its tab.
    if (!press || !released || released->id != press->itemID || released->tabElement != press->tabElement ||
        onCloseButton != press->onCloseButton) {
        return;
    }
    // Read after releaseCard(), so this is the list with the held reload applied. A tab is looked
    // for by its element, as its identifier may by now belong to another tab; an entry without one
    // is looked for by identifier.
    const auto& items = *model_->items;
    if (std::none_of(items.begin(), items.end(), [&](const PreviewItem& item) {
            return press->tabElement ? item.tabElement == press->tabElement : item.id == press->itemID;
        })) {
        return; // gone with the reload that waited for the release
    }
    if (onCloseButton) {
        released->onClose();
    } else {
        released->onSelect();
    }
}

Cancellable PreviewPopoverView::observe(std::function<void()> changed) const {
    auto handles = std::make_shared<std::vector<Cancellable>>();
    // Takes its argument generically because the observed values differ in type; the value is
    // dropped, as the host reads everything anew through layout().
    auto redraw = [changed = std::move(changed)](const auto&) { changed(); };
    handles->push_back(model_->items.sink(redraw));
    handles->push_back(model_->thumbnails.sink(redraw));
    handles->push_back(model_->hoveredItemID.sink(redraw));
    handles->push_back(model_->hasLoadedItems.sink(redraw));
    handles->push_back(screenRecording_.status.sink(redraw));
    // The handles sit behind a shared pointer so that the one returned Cancellable owns all the
    // subscriptions; cancelling it destroys them together.
    return Cancellable([handles] { handles->clear(); });
}

} // namespace korvane
