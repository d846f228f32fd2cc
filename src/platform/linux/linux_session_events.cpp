// Session notifications on Linux. logind on the system bus (only an existing
// bus, never one started): PrepareForSleep is suspend and resume; the
// session's Lock and Unlock signals and its LockedHint are lock and unlock; its
// Active property is connect and disconnect. logind tells nothing about the
// display's power, so no display-state change is ever sent. RandR screen
// changes on the X display are display changes.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/existing_bus.hpp"
#include "platform/session_events.hpp"

namespace wendloft::platform {

namespace {

constexpr const char* LOGIN1 = "org.freedesktop.login1";
constexpr int CALL_TIMEOUT_MS = 2'000;

// This process's logind session object; empty when it has none.
std::string session_path(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, LOGIN1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "GetSessionByPID",
      g_variant_new("(u)", static_cast<guint32>(::getpid())), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
      CALL_TIMEOUT_MS, nullptr, nullptr);
  if (reply == nullptr) return {};
  const gchar* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  std::string found(path);
  g_variant_unref(reply);
  return found;
}

class LinuxSessionEvents final : public SessionEvents {
 public:
  explicit LinuxSessionEvents(MessageWindow& window) : window_(window) {
    watch_logind();
    watch_screen();
  }

  ~LinuxSessionEvents() override {
    if (bus_ != nullptr) {
      for (const guint subscription : subscriptions_) g_dbus_connection_signal_unsubscribe(bus_, subscription);
      g_object_unref(bus_);
    }
    if (screen_source_ != 0) g_source_remove(screen_source_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  LinuxSessionEvents(const LinuxSessionEvents&) = delete;
  LinuxSessionEvents& operator=(const LinuxSessionEvents&) = delete;

 private:
  void watch_logind() {
    bus_ = linux_bus::existing_system_bus();
    if (bus_ == nullptr) return;
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(bus_, LOGIN1, "org.freedesktop.login1.Manager",
                                                                "PrepareForSleep", "/org/freedesktop/login1", nullptr,
                                                                G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr));
    const std::string session = session_path(bus_);
    if (session.empty()) return;
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(bus_, LOGIN1, "org.freedesktop.login1.Session",
                                                                nullptr, session.c_str(), nullptr,
                                                                G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr));
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        bus_, LOGIN1, "org.freedesktop.DBus.Properties", "PropertiesChanged", session.c_str(),
        "org.freedesktop.login1.Session", G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr));
    // One round trip, so that the bus has every match rule before the first event.
    if (GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, nullptr))
      g_variant_unref(reply);
  }

  void watch_screen() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return;
    display_ = XOpenDisplay(name);
    if (display_ == nullptr) return;
    int error_base = 0;
    if (!XRRQueryExtension(display_, &randr_event_base_, &error_base)) return;
    XRRSelectInput(display_, DefaultRootWindow(display_), RRScreenChangeNotifyMask);
    XFlush(display_);
    screen_source_ = g_unix_fd_add(ConnectionNumber(display_), G_IO_IN, on_screen, this);
  }

  static gboolean on_screen(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<LinuxSessionEvents*>(data);
    bool changed = false;
    while (XPending(self->display_) > 0) {
      XEvent event;
      XNextEvent(self->display_, &event);
      if (event.type == self->randr_event_base_ + RRScreenChangeNotify) {
        XRRUpdateConfiguration(&event);
        changed = true;
      }
    }
    if (changed) self->window_.post({WM_DISPLAYCHANGE, 0, 0});
    return G_SOURCE_CONTINUE;
  }

  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
                        GVariant* parameters, gpointer data) {
    auto* self = static_cast<LinuxSessionEvents*>(data);
    const std::string_view name(member);
    if (name == "PrepareForSleep" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
      gboolean sleeping = FALSE;
      g_variant_get(parameters, "(b)", &sleeping);
      self->window_.post({WM_POWERBROADCAST, sleeping ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND, 0});
    } else if (name == "Lock" || name == "Unlock") {
      self->session_change(name == "Lock" ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK);
    } else if (name == "PropertiesChanged" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) {
      GVariant* changed = g_variant_get_child_value(parameters, 1);
      gboolean value = FALSE;
      if (g_variant_lookup(changed, "LockedHint", "b", &value))
        self->session_change(value ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK);
      if (g_variant_lookup(changed, "Active", "b", &value))
        self->session_change(value ? WTS_CONSOLE_CONNECT : WTS_CONSOLE_DISCONNECT);
      g_variant_unref(changed);
    }
  }

  void session_change(std::uintptr_t event) { window_.post({WM_WTSSESSION_CHANGE, event, 0}); }

  MessageWindow& window_;
  GDBusConnection* bus_ = nullptr;
  std::vector<guint> subscriptions_;
  Display* display_ = nullptr;
  int randr_event_base_ = 0;
  guint screen_source_ = 0;
};

}  // namespace

std::unique_ptr<SessionEvents> register_session_events(MessageWindow& window) {
  return std::make_unique<LinuxSessionEvents>(window);
}

}  // namespace wendloft::platform
