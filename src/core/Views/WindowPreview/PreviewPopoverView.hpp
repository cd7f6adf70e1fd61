#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Geometry.hpp"
#include "Utilities/RoundedRectangle.hpp"
#include "Utilities/Spring.hpp"
#include "Views/DropShadow.hpp"
#include "Views/WindowPreview/PreviewPopoverLayout.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class FloatingDockPreviewPresenter;
class PreviewPopoverModel;
class ScreenRecordingPermissionMonitor;

// The content of the window-preview popover: the Screen Recording banner while capture is not
// allowed, then one card per window or tab, or the empty or loading state. It keeps no state of
// its own; everything comes from the model and the monitor. Pointer and clicks go to the model,
// the presenter (stay open, hide later, hide now), the window actions and the monitor.
class PreviewPopoverView {
public:
    static constexpr double stackSpacing = 10;
    static constexpr Size stateSize{200, 90};
    static constexpr double closeButtonSize = 18;
    static constexpr double titleBarInset = 8;
    static constexpr double titleBarSpacing = 6;
    static constexpr double titleIconSize = 16;
    static constexpr double emptyIconSize = 36;
    static constexpr double bannerButtonWidth = 110;
    static constexpr double bannerButtonHeight = 22;
    static constexpr double bannerInset = 4;
    static constexpr double bannerSpacing = 8;
    static constexpr double bannerSymbolSize = 18;
    // The banner's row without a measured message: the panel grows by it and the gap below.
    static constexpr double bannerRowHeight = 24;
    // The line around the panel, in the label colour this faint.
    static constexpr double hairlineWidth = 0.5;
    static constexpr double hairlineOpacity = 0.10;
    // The shadow behind the panel's surface, cut with it to the panel's shape: it shows through
    // the translucent material, darker away from the top edge.
    static constexpr DropShadow panelShadow{{0, 0, 0, 0.28}, 20, {0, 8}};
    // The panel's regular material where a compositor blends it: as opaque as a dock's material
    // by default, so the popover reads as part of the dock it opens from.
    static double materialOpacity();
    // The panel's outline, which cuts its surface and shadow.
    static RoundedRectangle panelShape();

    // What a card's hover changes, `level` of the way from plain (0) to hovered (1): the ring's
    // width, how much of its colour is the accent rather than the faint label colour, and the
    // close button's circle.
    struct HoverLook {
        double ringWidth;
        double ringAccentShare;
        double closeFillOpacity;
    };
    static HoverLook hoverLook(double level);
    // The system's reduce-motion setting, which the cards' hover follows.
    static bool reduceMotion();

    PreviewPopoverView(std::shared_ptr<PreviewPopoverModel> model,
                       ScreenRecordingPermissionMonitor& screenRecording,
                       FloatingDockPreviewPresenter& presenter, Size size);

    // The popover's text for a "preview." key; the key itself when it has none.
    static std::string localized(std::string_view key);

    // `scrollOffset` moves the cards back along the strip.
    PreviewPopoverLayout layout(double scrollOffset = 0) const;
    // The indexes in `layout.cards` of the cards that show in `exposed` (panel coordinates): those
    // meeting the part of the strip area inside it. A strip of many windows or tabs shows a few
    // at a time, and drawing the others held the main loop for most of a reload.
    static std::vector<std::size_t> cardsShownIn(const PreviewPopoverLayout& layout, const Rect& exposed);
    // How far the strip scrolls: the length of the cards beyond the strip area.
    double maxScrollOffset() const;
    bool isVerticalStrip() const;

    // The pointer entered the popover: it stays open.
    void pointerEntered();
    // The pointer left it: no card is hovered, and it hides after the presenter's delay.
    void pointerExited();
    // The card under `point` (panel coordinates) becomes the hovered one; none between cards.
    void pointerMoved(Point point, double scrollOffset);
    // A click on a card's close button closes that window or tab and keeps the popover; elsewhere
    // on a card it brings the window to the front and hides the popover; on the banner's button it
    // asks for the permission or relaunches.
    void click(Point point, double scrollOffset);
    // The pointer's button: a press on a card of `shown`, the layout as last drawn (what the user
    // pressed on), holds the cards where they are; its release acts on that card as click() does
    // when it ends over the same part of the same card and the card's window or tab is still
    // listed after the reload that waited for it. Anything else drops the click. A press on the
    // banner's button acts at once.
    void press(const PreviewPopoverLayout& shown, Point point);
    void release(Point point, double scrollOffset);

    // `changed` runs after each change of what the popover shows.
    [[nodiscard]] Cancellable observe(std::function<void()> changed) const;

    // The host's measure of wrapped text: the height `text` takes in lines at most `width` wide.
    // Without one, the banner's message keeps to the banner's row.
    std::function<double(const std::string& text, double width)> measureText;

    const std::shared_ptr<PreviewPopoverModel>& model() const { return model_; }
    Size size() const { return size_; }

private:
    // One card per item, in the model's order, along the strip in `area` moved back by
    // `scrollOffset`; each shows the application's icon and speaks its name.
    std::vector<WindowPreviewCard> previewCards(const Rect& area, double scrollOffset, const Image& appIcon,
                                                const std::string& appName) const;

    std::shared_ptr<PreviewPopoverModel> model_;
    ScreenRecordingPermissionMonitor& screenRecording_;
    FloatingDockPreviewPresenter& presenter_;
    Size size_;
};

} // namespace korvane
