#pragma once

#include <dbus/dbus.h>
#include <memory>

namespace korvane {

// A libdbus message owned by this reference: released when it goes.
struct DBusMessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using DBusMessagePtr = std::unique_ptr<DBusMessage, DBusMessageUnref>;

} // namespace korvane
