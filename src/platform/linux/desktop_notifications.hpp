#pragma once
// Balloons and the quit question as desktop notifications (the
// org.freedesktop.Notifications service of the session bus): each balloon
// replaces the last, a click on the current one is NIN_BALLOONUSERCLICK; the
// question carries the actions OK and Cancel, and closing it counts as Cancel.
#include <gio/gio.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/tray.hpp"

namespace wendloft::platform::linux_tray {

class DesktopNotifications {
 public:
  // None when the bus has no notification service.
  static std::unique_ptr<DesktopNotifications> open(GDBusConnection* bus, MessageWindow& window,
                                                    const TrayMessages& messages);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  bool show_balloon(std::string_view title, std::string_view text);
  // Whether the service shows actions; without them no question can be answered here.
  bool has_actions() const { return has_actions_; }
  bool ask(std::string_view text, std::string_view caption);
  void close_question();

 private:
  DesktopNotifications(GDBusConnection* bus, MessageWindow& window, const TrayMessages& messages, bool actions);
  guint32 notify(guint32 replaces, std::string_view summary, std::string_view body,
                 const std::vector<std::string>& actions, gint32 expire_ms);
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
                        GVariant* parameters, gpointer data);
  void answer(std::uintptr_t button);

  GDBusConnection* bus_;
  MessageWindow& window_;
  TrayMessages messages_;
  bool has_actions_;
  guint subscription_ = 0;
  guint32 balloon_id_ = 0;
  guint32 question_id_ = 0;
};

}  // namespace wendloft::platform::linux_tray
