/*
 * Turns X11 window properties and geometry into WindowFacts in two phases: request() sends,
 * collect() takes the replies, so read() can have the requests of a whole list under way at once.
 * Small functions then decode the replies, both for a full read and for readProperty(), which
 * refreshes the facts one changed property feeds. A null property reply is an ordinary case, a
 * property the window does not have; a missing geometry or position is what marks a window as
 * gone. Pids the clients did not name are asked of the server last, when the list of facts is
 * complete.
 */
#include "X11/X11WindowReader.hpp"

#include "Foundation/Text.hpp"
#include "X11/PropertyBounds.hpp"
#include "X11/XcbReply.hpp"

#include <QString>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <xcb/res.h>

namespace korvane {
namespace {

using PropertyReply = X11WindowReader::PropertyReply;

// The most read of a text, in 32-bit units: a title past the bound of every title is cut.
constexpr std::uint32_t textWords = maxTitleBytes / 4;
// The largest icon side kept: what a magnified dock item shows on a 2x screen.
constexpr std::uint32_t iconSideLimit = 256;
// Frame extents beyond this are not a real frame; they are treated as none.
constexpr std::uint32_t extentLimit = 1024;
// The words of `_NET_WM_STRUT_PARTIAL` and of `_NET_WM_STRUT`.
constexpr std::uint32_t strutPartialWords = 12;
constexpr std::uint32_t strutWords = 4;

// Null for a property the window does not have, as for a failed request.
PropertyReply absentAsNull(PropertyReply reply) {
    // The server answers a request for a missing property with a reply of type None, not with an
    // error, so there is a reply to drop here.
    if (reply && reply->type == XCB_ATOM_NONE) {
        return nullptr;
    }
    return reply;
}

// The result no longer tells a failed request from a missing property; readProperty(), which needs
// the difference, calls takeReply() itself.
PropertyReply property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return absentAsNull(takeReply(xcb_get_property_reply, c, cookie));
}

std::optional<std::uint32_t> cardinal(const PropertyReply& reply) {
    const auto values = PropertyBounds::cardinals(reply.get());
    return values.empty() ? std::nullopt : std::optional(values.front());
}

// A property not stored in 8-bit units gives an empty string, as a missing one does. The string is
// built with its length, so NUL characters inside the value survive: readClass() needs them to
// find where the instance name ends.
std::string bytes(const PropertyReply& reply) {
    if (!reply || reply->format != 8) {
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {data, static_cast<std::size_t>(std::max(xcb_get_property_value_length(reply.get()), 0))};
}

// Text as korvane shows it: valid UTF-8 with no NUL characters, whatever the client stored.
std::string cleanText(std::string text, bool isUtf8) {
    std::erase(text, '\0');
    // Decoding and encoding again is what makes the result valid: fromUtf8() puts a replacement
    // character where the bytes are not UTF-8, as when the textWords bound cut a character in
    // half. In Latin-1 each byte is a character: 0xE9 becomes the two bytes 0xC3 0xA9.
    const QString decoded = isUtf8 ? QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                   : QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return decoded.toStdString();
}

// WM_CLASS holds two strings, each ended by a NUL: "xterm\0XTerm\0" gives the instance name
// "xterm" and the class name "XTerm", whose own NUL cleanText() drops. Without a NUL the whole
// value is the instance name and className is left as it was, so a caller reusing facts has to
// clear it first.
void readClass(const PropertyReply& reply, WindowFacts& facts) {
    const std::string value = bytes(reply);
    const auto firstEnd = value.find('\0');
    facts.instanceName = cleanText(value.substr(0, firstEnd), false);
    if (firstEnd != std::string::npos) {
        facts.className = cleanText(value.substr(firstEnd + 1), false);
    }
}

// The largest icon within the side limit that arrived whole.
void pickIcon(const std::vector<std::uint32_t>& values, WindowFacts& facts) {
    std::size_t best = 0;
    std::uint32_t bestWidth = 0;
    std::uint32_t bestHeight = 0;
    // The property is a run of icons, each a width, a height and then one word per pixel. For
    // 16x16, 48x48 and 512x512 the headers lie at 0, 258 and 2564; the third is over the side
    // limit, so the 48x48 one is picked, with its pixels from 260 on.
    for (std::size_t at = 0; at + 2 <= values.size();) {
        const std::uint32_t width = values[at];
        const std::uint32_t height = values[at + 1];
        // The cap keeps the pixel count at 16,777,216 or less. After a bad header the place of the
        // next one is unknown, so the loop ends and an icon picked earlier stands.
        if (width == 0 || height == 0 || width > 4096 || height > 4096) {
            break; // not an icon: the rest cannot be trusted
        }
        const std::size_t pixels = std::size_t{width} * height;
        if (at + 2 + pixels > values.size()) {
            break; // cut off by the read bound
        }
        // Both sides are known to be within the limit when the areas are multiplied, so the 32-bit
        // products reach 65,536 at most. Of two icons with the same area the earlier one is kept.
        if (width <= iconSideLimit && height <= iconSideLimit && width * height > bestWidth * bestHeight) {
            best = at + 2;
            bestWidth = width;
            bestHeight = height;
        }
        at += 2 + pixels;
    }
    if (bestWidth > 0) {
        facts.iconWidth = static_cast<int>(bestWidth);
        facts.iconHeight = static_cast<int>(bestHeight);
        facts.iconPixels.assign(values.begin() + static_cast<std::ptrdiff_t>(best),
                                values.begin() + static_cast<std::ptrdiff_t>(best + bestWidth * bestHeight));
    }
}

// The client area from its geometry and root position, and the frame around it from the window
// manager's extents.
void setFrame(WindowFacts& facts, const xcb_get_geometry_reply_t& geometry,
              const xcb_translate_coordinates_reply_t& position, const PropertyReply& extents) {
    auto frame = PropertyBounds::cardinals(extents.get());
    // One bad value drops all four, and the frame is then the client area itself.
    if (frame.size() < 4 ||
        std::any_of(frame.begin(), frame.begin() + 4, [](auto v) { return v > extentLimit; })) {
        frame.assign(4, 0);
    }
    const double left = frame[0], right = frame[1], top = frame[2], bottom = frame[3];
    // The extents come as left, right, top, bottom. A client area of 800x600 at (100, 130) with
    // extents 2, 2, 28, 2 gets a frame of 804x630 at (98, 102).
    facts.client = Rect(position.dst_x, position.dst_y, geometry.width, geometry.height);
    facts.frame = Rect(facts.client.origin.x - left, facts.client.origin.y - top,
                       facts.client.size.width + left + right, facts.client.size.height + top + bottom);
}

} // namespace

// The cookies of one window on their way from request() to collect(). Each sent request has one
// reply to be taken there; the icon cookie belongs to a sent request only when withIcon is set,
// and must not be waited for otherwise.
struct X11WindowReader::Requests {
    xcb_get_property_cookie_t pid, wmClass, netName, name, type, transientFor, desktop, state, extents,
        gtkApplicationId, kdeDesktopFile, strutPartial, strut, icon;
    bool withIcon;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
};

X11WindowReader::X11WindowReader(X11Connection& x) : x_(x) {
    x_.internAtoms({"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE", "UTF8_STRING"});
    gtkApplicationId_ = x_.atom("_GTK_APPLICATION_ID");
    kdeDesktopFile_ = x_.atom("_KDE_NET_WM_DESKTOP_FILE");
    utf8String_ = x_.atom("UTF8_STRING");
    const auto& e = x_.ewmh();
    // The same fourteen properties that request() asks for: one added there but not here would be
    // read once and its later changes ignored. The two atoms interned above must be set before
    // they are copied into this list.
    tracked_ = {e._NET_WM_PID,     XCB_ATOM_WM_CLASS,     e._NET_WM_NAME,
                XCB_ATOM_WM_NAME,  e._NET_WM_WINDOW_TYPE, XCB_ATOM_WM_TRANSIENT_FOR,
                e._NET_WM_DESKTOP, e._NET_WM_STATE,       e._NET_FRAME_EXTENTS,
                gtkApplicationId_, kdeDesktopFile_,       e._NET_WM_STRUT_PARTIAL,
                e._NET_WM_STRUT,   e._NET_WM_ICON};
}

bool X11WindowReader::isTracked(xcb_atom_t property) const {
    return std::find(tracked_.begin(), tracked_.end(), property) != tracked_.end();
}

X11WindowReader::Requests X11WindowReader::request(xcb_window_t window, Icon icon) {
    xcb_connection_t* c = x_.connection();
    const auto& e = x_.ewmh();
    // Lengths are in 32-bit units, and a longer value arrives cut at that length. Every type is
    // accepted because a property may come in several: WM_NAME can be STRING or UTF8_STRING, and
    // readTitle() looks at the reply's type.
    const auto get = [&](xcb_atom_t atom, std::uint32_t words) {
        return xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, words);
    };
    Requests r{};
    r.pid = get(e._NET_WM_PID, 1);
    r.wmClass = get(XCB_ATOM_WM_CLASS, textWords);
    r.netName = get(e._NET_WM_NAME, textWords);
    r.name = get(XCB_ATOM_WM_NAME, textWords);
    r.type = get(e._NET_WM_WINDOW_TYPE, PropertyBounds::atomListWords);
    r.transientFor = get(XCB_ATOM_WM_TRANSIENT_FOR, 1);
    r.desktop = get(e._NET_WM_DESKTOP, 1);
    r.state = get(e._NET_WM_STATE, PropertyBounds::atomListWords);
    r.extents = get(e._NET_FRAME_EXTENTS, 4);
    r.gtkApplicationId = get(gtkApplicationId_, textWords);
    r.kdeDesktopFile = get(kdeDesktopFile_, textWords);
    r.strutPartial = get(e._NET_WM_STRUT_PARTIAL, strutPartialWords);
    r.strut = get(e._NET_WM_STRUT, strutWords);
    r.withIcon = icon == Icon::read;
    if (r.withIcon) {
        r.icon = get(e._NET_WM_ICON, PropertyBounds::iconWords);
    }
    r.geometry = xcb_get_geometry(c, window);
    // The window's own corner in root coordinates. The x and y of the geometry reply are relative
    // to the parent, which is the frame once a window manager has reparented the window, so
    // setFrame() takes only the size from there.
    r.position = xcb_translate_coordinates(c, window, x_.root(), 0, 0);
    return r;
}

std::optional<WindowFacts> X11WindowReader::collect(xcb_window_t window, Requests& r) {
    xcb_connection_t* c = x_.connection();
    // Every reply is taken, even once the window turned out to be gone, so none is left queued.
    const auto pid = property(c, r.pid);
    const auto wmClass = property(c, r.wmClass);
    const auto netName = property(c, r.netName);
    const auto name = property(c, r.name);
    const auto type = property(c, r.type);
    const auto transientFor = property(c, r.transientFor);
    const auto desktop = property(c, r.desktop);
    const auto state = property(c, r.state);
    const auto extents = property(c, r.extents);
    const auto gtkApplicationId = property(c, r.gtkApplicationId);
    const auto kdeDesktopFile = property(c, r.kdeDesktopFile);
    const auto strutPartial = property(c, r.strutPartial);
    const auto strut = property(c, r.strut);
    const auto icon = r.withIcon ? property(c, r.icon) : nullptr;
    const auto geometry = takeReply(xcb_get_geometry_reply, c, r.geometry);
    const auto position = takeReply(xcb_translate_coordinates_reply, c, r.position);
    // A window that exists has a geometry and a position, while it may lack any of the properties,
    // so these two decide.
    if (!geometry || !position) {
        return std::nullopt;
    }

    WindowFacts facts;
    facts.id = window;
    // A missing pid becomes 0, which readServerPids() takes as not named. The cap keeps a large
    // value from turning negative in the signed field: 0xFFFFFFFF gives 2147483647.
    facts.pid = static_cast<std::int32_t>(std::min<std::uint32_t>(cardinal(pid).value_or(0), 0x7FFFFFFF));
    readClass(wmClass, facts);
    readTitle(netName, name, facts);
    readApplicationId(gtkApplicationId, kdeDesktopFile, facts);
    readType(type, transientFor, facts);
    readDesktop(desktop, facts);
    readState(state, facts);
    readStrut(strutPartial, strut, facts);
    setFrame(facts, *geometry, *position, extents);
    readIcon(icon, facts);
    return facts;
}

// The presence of _NET_WM_NAME decides, not its content: when the window has it, WM_NAME is not
// looked at. WM_NAME is decoded as UTF-8 only if its type says so, and as Latin-1 otherwise. With
// neither, the title is empty.
void X11WindowReader::readTitle(const PropertyReply& netName, const PropertyReply& name,
                                WindowFacts& facts) const {
    facts.title =
        netName ? cleanText(bytes(netName), true) : cleanText(bytes(name), name && name->type == utf8String_);
}

void X11WindowReader::readApplicationId(const PropertyReply& gtkApplicationId,
                                        const PropertyReply& kdeDesktopFile, WindowFacts& facts) const {
    facts.applicationId = cleanText(bytes(gtkApplicationId), true);
    if (facts.applicationId.empty()) {
        facts.applicationId = std::filesystem::path(cleanText(bytes(kdeDesktopFile), true)).stem().string();
    }
}

// WM_TRANSIENT_FOR gives the default and the type list overrides it: a window transient for
// another is a dialog while it names no type, but a utility if it names that one. As the result
// depends on both properties, a change of either needs both, which is why readProperty() pairs
// them.
void X11WindowReader::readType(const PropertyReply& type, const PropertyReply& transientFor,
                               WindowFacts& facts) const {
    const auto& e = x_.ewmh();
    facts.transientFor = cardinal(transientFor).value_or(0);
    facts.type = facts.transientFor != 0 ? WindowFacts::Type::dialog : WindowFacts::Type::normal;
    const std::pair<xcb_atom_t, WindowFacts::Type> types[] = {
        {e._NET_WM_WINDOW_TYPE_NORMAL, WindowFacts::Type::normal},
        {e._NET_WM_WINDOW_TYPE_DIALOG, WindowFacts::Type::dialog},
        {e._NET_WM_WINDOW_TYPE_UTILITY, WindowFacts::Type::utility},
        {e._NET_WM_WINDOW_TYPE_TOOLBAR, WindowFacts::Type::toolbar},
        {e._NET_WM_WINDOW_TYPE_MENU, WindowFacts::Type::menu},
        {e._NET_WM_WINDOW_TYPE_SPLASH, WindowFacts::Type::splash},
        {e._NET_WM_WINDOW_TYPE_DOCK, WindowFacts::Type::dock},
        {e._NET_WM_WINDOW_TYPE_DESKTOP, WindowFacts::Type::desktop},
        {e._NET_WM_WINDOW_TYPE_NOTIFICATION, WindowFacts::Type::notification},
    };
    const auto typeAtoms = PropertyBounds::boundedCardinals(x_, e._NET_WM_WINDOW_TYPE, type.get(),
                                                            PropertyBounds::atomListWords);
    if (!typeAtoms.empty()) {
        // The first type the window names that korvane knows; an unknown one alone is "other".
        facts.type = WindowFacts::Type::other;
        for (const auto atom : typeAtoms) {
            const auto known = std::find_if(std::begin(types), std::end(types),
                                            [&](const auto& entry) { return entry.first == atom; });
            if (known != std::end(types)) {
                facts.type = known->second;
                break;
            }
        }
    }
}

void X11WindowReader::readDesktop(const PropertyReply& desktop, WindowFacts& facts) {
    facts.desktop = cardinal(desktop).value_or(WindowFacts::allDesktops);
}

void X11WindowReader::readState(const PropertyReply& state, WindowFacts& facts) const {
    const auto& e = x_.ewmh();
    // The property lists only the states that are on, and facts may carry flags from an earlier
    // read, so they are cleared before the atoms found are added. A missing property leaves all
    // five false.
    facts.hidden = facts.fullScreen = facts.above = facts.maximized = facts.skipTaskbar = false;
    for (const auto atom :
         PropertyBounds::boundedCardinals(x_, e._NET_WM_STATE, state.get(), PropertyBounds::atomListWords)) {
        facts.hidden |= atom == e._NET_WM_STATE_HIDDEN;
        facts.fullScreen |= atom == e._NET_WM_STATE_FULLSCREEN;
        facts.above |= atom == e._NET_WM_STATE_ABOVE;
        facts.maximized |= atom == e._NET_WM_STATE_MAXIMIZED_VERT || atom == e._NET_WM_STATE_MAXIMIZED_HORZ;
        facts.skipTaskbar |= atom == e._NET_WM_STATE_SKIP_TASKBAR;
    }
}

void X11WindowReader::readStrut(const PropertyReply& partial, const PropertyReply& strut,
                                WindowFacts& facts) {
    // Both begin with the left, right, top and bottom thicknesses; the partial one wins.
    const auto values = PropertyBounds::cardinals(partial ? partial.get() : strut.get());
    // The top is the third value: 0, 0, 32, 0 gives 32. Fewer than four values count as no strut.
    facts.topStrut = values.size() >= 4 ? values[2] : 0;
}

void X11WindowReader::readIcon(const PropertyReply& icon, WindowFacts& facts) const {
    // pickIcon() writes only when it finds an icon, so the old one goes first; otherwise a window
    // that removed its icon would keep it.
    facts.iconWidth = facts.iconHeight = 0;
    facts.iconPixels.clear();
    pickIcon(
        PropertyBounds::boundedCardinals(x_, x_.ewmh()._NET_WM_ICON, icon.get(), PropertyBounds::iconWords),
        facts);
}

// Uses the same decoders as collect(), so a refreshed fact comes out as a full read would give it.
// facts is written only after the replies are in, so it is unchanged when this returns false. A
// property with no branch below, such as _NET_WM_PID, returns true with nothing altered.
bool X11WindowReader::readProperty(WindowFacts& facts, xcb_atom_t property) {
    xcb_connection_t* c = x_.connection();
    const auto& e = x_.ewmh();
    // The facts some properties give are read from two together (a title from either name, the
    // type from the type list and WM_TRANSIENT_FOR); those are asked for as a pair.
    const auto partner = [&]() -> xcb_atom_t {
        const std::pair<xcb_atom_t, xcb_atom_t> pairs[] = {
            {e._NET_WM_NAME, XCB_ATOM_WM_NAME},
            {gtkApplicationId_, kdeDesktopFile_},
            {e._NET_WM_WINDOW_TYPE, XCB_ATOM_WM_TRANSIENT_FOR},
            {e._NET_WM_STRUT_PARTIAL, e._NET_WM_STRUT},
        };
        for (const auto& [first, second] : pairs) {
            if (property == first || property == second) {
                return property == first ? second : first;
            }
        }
        return XCB_ATOM_NONE;
    }();
    // These lengths match those in request(); a shorter one here would make a refreshed fact
    // differ from the first read. Texts and WM_CLASS fall through to the last line.
    const auto words = [&](xcb_atom_t atom) -> std::uint32_t {
        if (atom == e._NET_WM_ICON) {
            return PropertyBounds::iconWords;
        }
        if (atom == e._NET_WM_WINDOW_TYPE || atom == e._NET_WM_STATE) {
            return PropertyBounds::atomListWords;
        }
        if (atom == e._NET_WM_DESKTOP || atom == XCB_ATOM_WM_TRANSIENT_FOR) {
            return 1;
        }
        if (atom == e._NET_WM_STRUT_PARTIAL) {
            return strutPartialWords;
        }
        if (atom == e._NET_WM_STRUT) {
            return strutWords;
        }
        return textWords;
    };
    const auto get = [&](xcb_atom_t atom) {
        return xcb_get_property(c, 0, facts.id, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, words(atom));
    };
    const auto cookie = get(property);
    const auto partnerCookie = partner != XCB_ATOM_NONE ? std::optional(get(partner)) : std::nullopt;
    auto reply = takeReply(xcb_get_property_reply, c, cookie);
    auto partnerReply = partnerCookie ? takeReply(xcb_get_property_reply, c, *partnerCookie) : nullptr;
    // A missing property still has a reply at this point, so a null one means that the request
    // failed. Only after this test may absentAsNull() merge the two cases.
    if (!reply || (partnerCookie && !partnerReply)) {
        return false; // the window is gone
    }
    reply = absentAsNull(std::move(reply));
    partnerReply = absentAsNull(std::move(partnerReply));
    // Each pair in the order its reader takes it.
    const auto& [first, second] = property == e._NET_WM_NAME || property == gtkApplicationId_ ||
                                          property == e._NET_WM_WINDOW_TYPE ||
                                          property == e._NET_WM_STRUT_PARTIAL
                                      ? std::tie(reply, partnerReply)
                                      : std::tie(partnerReply, reply);
    // For a property without a partner, first is the null partner reply, so the branches for
    // single properties take reply itself.
    if (property == e._NET_WM_NAME || property == XCB_ATOM_WM_NAME) {
        readTitle(first, second, facts);
    } else if (property == gtkApplicationId_ || property == kdeDesktopFile_) {
        readApplicationId(first, second, facts);
    } else if (property == e._NET_WM_WINDOW_TYPE || property == XCB_ATOM_WM_TRANSIENT_FOR) {
        readType(first, second, facts);
    } else if (property == XCB_ATOM_WM_CLASS) {
        // readClass() leaves className alone when it finds no NUL, as for a removed property, so
        // the old class would stay.
        facts.instanceName.clear();
        facts.className.clear();
        readClass(reply, facts);
    } else if (property == e._NET_WM_DESKTOP) {
        readDesktop(reply, facts);
    } else if (property == e._NET_WM_STATE) {
        readState(reply, facts);
    } else if (property == e._NET_WM_ICON) {
        readIcon(reply, facts);
    } else if (property == e._NET_WM_STRUT_PARTIAL || property == e._NET_WM_STRUT) {
        readStrut(first, second, facts);
    }
    return true;
}

// Leaves facts as they were when it returns false. The extents are fetched again too, as the frame
// is computed from them and the client area together.
bool X11WindowReader::readFrame(WindowFacts& facts) {
    xcb_connection_t* c = x_.connection();
    const auto extentsCookie =
        xcb_get_property(c, 0, facts.id, x_.ewmh()._NET_FRAME_EXTENTS, XCB_GET_PROPERTY_TYPE_ANY, 0, 4);
    const auto geometryCookie = xcb_get_geometry(c, facts.id);
    const auto positionCookie = xcb_translate_coordinates(c, facts.id, x_.root(), 0, 0);
    const auto extents = property(c, extentsCookie);
    const auto geometry = takeReply(xcb_get_geometry_reply, c, geometryCookie);
    const auto position = takeReply(xcb_translate_coordinates_reply, c, positionCookie);
    if (!geometry || !position) {
        return false;
    }
    setFrame(facts, *geometry, *position, extents);
    return true;
}

void X11WindowReader::readServerPids(std::vector<WindowFacts>& facts) {
    xcb_connection_t* c = x_.connection();
    const auto* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (extension == nullptr || extension->present == 0) {
        return;
    }
    // Holds pointers into facts, so the vector must not grow or shrink until the replies are in.
    std::vector<std::pair<WindowFacts*, xcb_res_query_client_ids_cookie_t>> pending;
    for (auto& window : facts) {
        if (window.pid <= 0) {
            // The server takes any resource id here, so the window's own id stands for the client
            // that created it.
            const xcb_res_client_id_spec_t spec{window.id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            pending.emplace_back(&window, xcb_res_query_client_ids(c, 1, &spec));
        }
    }
    for (auto& [window, cookie] : pending) {
        const auto reply = takeReply(xcb_res_query_client_ids_reply, c, cookie);
        if (!reply) {
            continue;
        }
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0;
             xcb_res_client_id_value_next(&it)) {
            // The mask tells which kind of id the entry holds, and an entry may come without a
            // value, so its length is checked before the first word is read.
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                xcb_res_client_id_value_value_length(it.data) >= 1) {
                const std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
                window->pid = static_cast<std::int32_t>(std::min<std::uint32_t>(pid, 0x7FFFFFFF));
            }
        }
    }
}

// Request i belongs to window i, but gone windows are skipped, so the result can be shorter than
// the list: match it by the id in the facts, not by index.
std::vector<WindowFacts> X11WindowReader::read(const std::vector<xcb_window_t>& windows, Icon icon) {
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    for (const auto window : windows) {
        requests.push_back(request(window, icon));
    }
    std::vector<WindowFacts> facts;
    facts.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (auto window = collect(windows[i], requests[i])) {
            facts.push_back(std::move(*window));
        }
    }
    readServerPids(facts);
    return facts;
}

} // namespace korvane
