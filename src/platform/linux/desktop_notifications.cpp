#include "platform/linux/desktop_notifications.hpp"

#include <string>
#include <vector>

namespace wendloft::platform::linux_tray {

namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* OBJECT = "/org/freedesktop/Notifications";
constexpr int CALL_TIMEOUT_MS = 2'000;

GVariant* call(GDBusConnection* bus, const char* method, GVariant* parameters, const char* reply_type) {
  return g_dbus_connection_call_sync(bus, SERVICE, OBJECT, SERVICE, method, parameters,
                                     reply_type ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                     CALL_TIMEOUT_MS, nullptr, nullptr);
}

bool offers_actions(GDBusConnection* bus) {
  GVariant* reply = call(bus, "GetCapabilities", nullptr, "(as)");
  if (reply == nullptr) return false;
  GVariantIter* capabilities = nullptr;
  g_variant_get(reply, "(as)", &capabilities);
  bool found = false;
  const gchar* capability = nullptr;
  while (g_variant_iter_next(capabilities, "&s", &capability)) found = found || std::string_view(capability) == "actions";
  g_variant_iter_free(capabilities);
  g_variant_unref(reply);
  return found;
}

}  // namespace

std::unique_ptr<DesktopNotifications> DesktopNotifications::open(GDBusConnection* bus, MessageWindow& window,
                                                                 const TrayMessages& messages) {
  if (bus == nullptr) return nullptr;
  GVariant* owner = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", SERVICE),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr,
                                                nullptr);
  if (owner == nullptr) return nullptr;
  gboolean has_owner = FALSE;
  g_variant_get(owner, "(b)", &has_owner);
  g_variant_unref(owner);
  if (!has_owner) return nullptr;
  return std::unique_ptr<DesktopNotifications>(new DesktopNotifications(bus, window, messages, offers_actions(bus)));
}

DesktopNotifications::DesktopNotifications(GDBusConnection* bus, MessageWindow& window, const TrayMessages& messages,
                                           bool actions)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), window_(window), messages_(messages), has_actions_(actions) {
  subscription_ = g_dbus_connection_signal_subscribe(bus_, SERVICE, SERVICE, nullptr, OBJECT, nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
}

DesktopNotifications::~DesktopNotifications() {
  g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  g_object_unref(bus_);
}

guint32 DesktopNotifications::notify(guint32 replaces, std::string_view summary, std::string_view body,
                                     const std::vector<std::string>& actions, gint32 expire_ms) {
  GVariantBuilder action_list;
  g_variant_builder_init(&action_list, G_VARIANT_TYPE("as"));
  for (const std::string& action : actions) g_variant_builder_add(&action_list, "s", action.c_str());
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  const std::string summary_text(summary), body_text(body);
  GVariant* reply = call(bus_, "Notify",
                         g_variant_new("(susssasa{sv}i)", "Wendloft", replaces, "", summary_text.c_str(),
                                       body_text.c_str(), &action_list, &hints, expire_ms),
                         "(u)");
  if (reply == nullptr) return 0;
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  return id;
}

bool DesktopNotifications::show_balloon(std::string_view title, std::string_view text) {
  const guint32 id = notify(balloon_id_, title, text, {"default", "Open"}, -1);
  if (id != 0) balloon_id_ = id;
  return id != 0;
}

bool DesktopNotifications::ask(std::string_view text, std::string_view caption) {
  close_question();
  question_id_ = notify(0, caption, text, {"ok", "OK", "cancel", "Cancel"}, 0);
  return question_id_ != 0;
}

void DesktopNotifications::close_question() {
  const guint32 id = question_id_;
  question_id_ = 0;  // its closing signal is no answer
  if (id == 0) return;
  if (GVariant* reply = call(bus_, "CloseNotification", g_variant_new("(u)", id), nullptr)) g_variant_unref(reply);
}

void DesktopNotifications::answer(std::uintptr_t button) {
  question_id_ = 0;
  window_.post({messages_.answer, button, 0});
}

void DesktopNotifications::on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
                                     GVariant* parameters, gpointer data) {
  auto* self = static_cast<DesktopNotifications*>(data);
  const std::string_view name(member);
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 id = 0;
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    if (id != 0 && id == self->question_id_) {
      self->answer(std::string_view(action) == "ok" ? IDOK : IDCANCEL);
    } else if (id != 0 && id == self->balloon_id_) {
      self->window_.post({self->messages_.callback, 0, NIN_BALLOONUSERCLICK});
    }
  } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    if (id != 0 && id == self->question_id_) self->answer(IDCANCEL);
  }
}

}  // namespace wendloft::platform::linux_tray
