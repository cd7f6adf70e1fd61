#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Image.hpp"
#include "Services/SystemWindow.hpp"

#include <cstddef>
#include <optional>

namespace korvane {

// One window's cell in the switcher's grid, as the widget draws it; frames in the grid's content
// space (top-left origin, y down, scrolled with the grid).
struct AltTabWindowCell {
    // What the thumbnail area shows: the window's image, the sign that previews are off, or a
    // spinner while the image is on its way.
    enum class ThumbnailContent { image, unavailable, progress };

    std::size_t index;
    Rect frame;
    Rect thumbnailArea;
    ThumbnailContent content;
    // The window's image once it has arrived.
    std::optional<Image> thumbnail;
    // Where the image goes, scaled to fit keeping its aspect; set with an image.
    std::optional<Rect> imageFrame;
    bool isSelected;
    // Screen recording is off: a cell without an image shows that previews are unavailable.
    bool thumbnailUnavailable;
    const SystemWindow* window;
};

} // namespace korvane
