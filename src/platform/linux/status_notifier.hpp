#pragma once
// The tray icon as a StatusNotifierItem on the session bus, with its menu as a
// dbusmenu, registered with the StatusNotifierWatcher while one is there.
// Activation is NIN_SELECT, the item's context-menu request WM_CONTEXTMENU, a
// chosen menu item WM_COMMAND; a watcher that (re)appears is "TaskbarCreated".
#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/tray.hpp"

namespace wendloft::platform::linux_tray {

class StatusNotifier {
 public:
  // None when the item cannot be exported on `bus`.
  static std::unique_ptr<StatusNotifier> open(GDBusConnection* bus, MessageWindow& window,
                                              const TrayMessages& messages);
  ~StatusNotifier();
  StatusNotifier(const StatusNotifier&) = delete;
  StatusNotifier& operator=(const StatusNotifier&) = delete;

  // Whether a watcher shows the item just now.
  bool shown() const { return watcher_present_; }
  // Shows `record` and registers the item with the watcher when one is there.
  bool add(const TrayIconRecord& record);
  bool modify(const TrayIconRecord& record);

 private:
  StatusNotifier(GDBusConnection* bus, MessageWindow& window, const TrayMessages& messages);
  void register_with_watcher();
  void emit(const char* path, const char* interface, const char* member, GVariant* parameters);
  GVariant* pixmaps() const;
  GVariant* layout() const;
  static void on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                    GError**, gpointer data);
  static void on_menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* on_menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                    GError**, gpointer data);

  GDBusConnection* bus_;
  MessageWindow& window_;
  TrayMessages messages_;
  std::string service_name_;
  guint item_object_ = 0, menu_object_ = 0, name_ = 0, watcher_watch_ = 0;
  bool watcher_present_ = false;
  bool watcher_seen_ = false;
  TrayIconRecord record_;
  guint32 revision_ = 1;
};

}  // namespace wendloft::platform::linux_tray
