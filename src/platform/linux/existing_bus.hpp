#pragma once
// The session's and the system's D-Bus, only when one already runs: none is
// ever started (no autolaunch).
#include <gio/gio.h>

namespace wendloft::platform::linux_bus {

// $DBUS_SESSION_BUS_ADDRESS, else the socket "bus" in $XDG_RUNTIME_DIR; null when none.
GDBusConnection* existing_session_bus();
// $DBUS_SYSTEM_BUS_ADDRESS, else /run/dbus/system_bus_socket; null when none.
GDBusConnection* existing_system_bus();

}  // namespace wendloft::platform::linux_bus
