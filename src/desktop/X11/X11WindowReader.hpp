#pragma once

#include "X11/WindowFacts.hpp"
#include "X11/X11Connection.hpp"
#include "X11/XcbReply.hpp"

#include <optional>
#include <vector>

namespace korvane {

// Reads managed windows' properties and geometry into WindowFacts, many windows at once: every
// request goes out before the first reply is awaited. A window that is gone is left out quietly;
// a property of absurd size is cut at a bound, so no client can make korvane read megabytes.
class X11WindowReader {
public:
    explicit X11WindowReader(X11Connection& x);
    using PropertyReply = XcbReply<xcb_get_property_reply_t>;

    enum class Icon { read, skip };
    // Facts of each window still there, in the order asked. With Icon::skip the icon stays empty
    // (the caller keeps the one it has).
    std::vector<WindowFacts> read(const std::vector<xcb_window_t>& windows, Icon icon);
    // Reads only the client area and frame of a window again (it moved or was resized); false
    // when the window is gone.
    bool readFrame(WindowFacts& facts);
    // Reads again only the facts a change of `property` (a tracked one other than the pid and the
    // frame extents) alters, with the property read together with them; false when the window is
    // gone.
    bool readProperty(WindowFacts& facts, xcb_atom_t property);
    // Whether a change of `property` on a client alters its facts.
    bool isTracked(xcb_atom_t property) const;

private:
    struct Requests;
    Requests request(xcb_window_t window, Icon icon);
    std::optional<WindowFacts> collect(xcb_window_t window, Requests& requests);
    void readTitle(const PropertyReply& netName, const PropertyReply& name, WindowFacts& facts) const;
    void readApplicationId(const PropertyReply& gtkApplicationId, const PropertyReply& kdeDesktopFile,
                           WindowFacts& facts) const;
    void readType(const PropertyReply& type, const PropertyReply& transientFor, WindowFacts& facts) const;
    static void readDesktop(const PropertyReply& desktop, WindowFacts& facts);
    void readState(const PropertyReply& state, WindowFacts& facts) const;
    void readIcon(const PropertyReply& icon, WindowFacts& facts) const;
    static void readStrut(const PropertyReply& partial, const PropertyReply& strut, WindowFacts& facts);
    // Fills in the pid from the X-Resource extension for windows whose client named none.
    void readServerPids(std::vector<WindowFacts>& facts);

    X11Connection& x_;
    xcb_atom_t gtkApplicationId_;
    xcb_atom_t kdeDesktopFile_;
    xcb_atom_t utf8String_;
    std::vector<xcb_atom_t> tracked_;
};

} // namespace korvane
