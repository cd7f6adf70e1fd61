#include "X11/X11XSettingsWatch.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Scheduler.hpp"
#include "X11/X11Connection.hpp"
#include "X11/XcbReply.hpp"

#include <string>

namespace korvane {
namespace {

// A manager's settings take a few kilobytes; 256 KiB leaves ample room.
constexpr std::uint32_t settingsWords = 1U << 16;

} // namespace

X11XSettingsWatch::X11XSettingsWatch(X11Connection& x, Scheduler& loop)
    : x_(x)
    , loop_(loop)
    , property_(x.atom("_XSETTINGS_SETTINGS"))
    , propertySubscription_(
          x.subscribe(XCB_PROPERTY_NOTIFY,
                      [this](const xcb_generic_event_t& event) {
                          const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                          if (notify.window != owner_.owner() || notify.atom != property_ || readPending_) {
                              return;
                          }
                          readPending_ = true;
                          loop_.post(lifetime_.guard([](X11XSettingsWatch& self) {
                              self.readPending_ = false;
                              if (self.owner_.owner() != XCB_WINDOW_NONE) {
                                  self.read(self.owner_.owner());
                              }
                          }));
                      }))
    , owner_(x, x.atom("_XSETTINGS_S" + std::to_string(x.screenNumber())),
             [this](xcb_window_t owner) { follow(owner); }) {
    // Qt set its own reader on the manager that ran when it connected, a moment ago: this one.
    if (owner_.owner() != XCB_WINDOW_NONE) {
        x_.withholdPropertyChangesFromQt(owner_.owner());
    }
    follow(owner_.owner());
}

void X11XSettingsWatch::follow(xcb_window_t owner) {
    reported_.clear();
    if (owner == XCB_WINDOW_NONE) {
        settings_ = X11XSettings();
        return;
    }
    // Watched before it is read, so no rewrite falls between the two.
    x_.addEventMask(owner, XCB_EVENT_MASK_PROPERTY_CHANGE);
    read(owner);
}

void X11XSettingsWatch::read(xcb_window_t owner) {
    xcb_connection_t* c = x_.connection();
    const auto reply = takeReply(xcb_get_property_reply, c,
                                 xcb_get_property(c, 0, owner, property_, property_, 0, settingsWords));
    if (!reply || reply->type == XCB_ATOM_NONE) {
        settings_ = X11XSettings(); // the manager went, or has published nothing yet
        return;
    }
    if (reply->type != property_) {
        // The server then hands over no bytes at all, only the property's length.
        if (firstTime(Problem::wrongType)) {
            Logger::dock().error("The desktop's settings manager published its settings as type %{public}s, "
                                 "not _XSETTINGS_SETTINGS; Korvane ignores them.",
                                 x_.atomName(reply->type));
        }
        settings_ = X11XSettings();
        return;
    }
    if (reply->bytes_after > 0) {
        x_.reportOverBound(property_, std::uint64_t{settingsWords} * 4);
        settings_ = X11XSettings();
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    auto parsed = reply->format == 8 ? X11XSettings::parse({bytes, length}) : std::nullopt;
    if (!parsed) {
        if (firstTime(Problem::unreadable)) {
            Logger::dock().error("The desktop's settings manager published settings that cannot be read.");
        }
        settings_ = X11XSettings();
        return;
    }
    settings_ = std::move(*parsed);
}

} // namespace korvane
