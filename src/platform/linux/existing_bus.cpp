#include "platform/linux/existing_bus.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace wendloft::platform::linux_bus {

namespace {

bool is_socket(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

GDBusConnection* connect(const std::string& address) {
  if (address.empty()) return nullptr;
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

std::string given(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

}  // namespace

GDBusConnection* existing_session_bus() {
  if (std::string address = given("DBUS_SESSION_BUS_ADDRESS"); !address.empty()) return connect(address);
  const std::string runtime = given("XDG_RUNTIME_DIR");
  if (runtime.empty() || runtime.front() != '/' || !is_socket(runtime + "/bus")) return nullptr;
  return connect("unix:path=" + runtime + "/bus");
}

GDBusConnection* existing_system_bus() {
  if (std::string address = given("DBUS_SYSTEM_BUS_ADDRESS"); !address.empty()) return connect(address);
  constexpr const char* SOCKET = "/run/dbus/system_bus_socket";
  return is_socket(SOCKET) ? connect(std::string("unix:path=") + SOCKET) : nullptr;
}

}  // namespace wendloft::platform::linux_bus
