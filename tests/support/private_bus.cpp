#include "support/private_bus.hpp"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace wendloft::test {

namespace {

constexpr const char* NOTIFICATIONS = "org.freedesktop.Notifications";
constexpr const char* NOTIFICATIONS_PATH = "/org/freedesktop/Notifications";
const char* NOTIFICATIONS_XML = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>)";

}  // namespace

PrivateBus::PrivateBus() {
  // The system's session configuration, listening only on this test's socket.
  daemon_ = std::make_unique<BackgroundProgram>(
      std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address",
                               "--address=unix:path=" + (folder_ / "bus").string()},
      BackgroundProgram::Output::read);
  const auto line = daemon_->read_line();
  if (!line) throw std::runtime_error("dbus-daemon printed no address");
  address_ = *line;
}

BusService::BusService(const std::string& address, std::string name, std::vector<Object> objects, Answer answer)
    : name_(std::move(name)), objects_(std::move(objects)), answer_(std::move(answer)) {
  thread_ = std::thread([this, address] { serve(address); });
  std::unique_lock lock(mutex_);
  const bool ready = ready_.wait_for(lock, std::chrono::seconds(10), [this] { return owned_ || failed_; });
  if (ready && owned_) return;
  lock.unlock();
  if (!failed_) g_main_context_invoke(context_, [](gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, loop_);
  thread_.join();
  throw std::runtime_error("the fake service " + name_ + " did not get its name");
}

BusService::~BusService() {
  g_main_context_invoke(context_, [](gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, loop_);
  thread_.join();
}

void BusService::serve(const std::string& address) {
  context_ = g_main_context_new();
  g_main_context_push_thread_default(context_);
  loop_ = g_main_loop_new(context_, FALSE);
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ == nullptr) {
    std::fprintf(stderr, "fake service %s: %s\n", name_.c_str(), error->message);
    g_error_free(error);
    std::lock_guard lock(mutex_);
    failed_ = true;
    ready_.notify_all();
    return;
  }
  static const GDBusInterfaceVTable vtable{&BusService::on_call, nullptr, nullptr, {}};
  std::vector<GDBusNodeInfo*> nodes;
  for (const Object& object : objects_) {
    nodes.push_back(g_dbus_node_info_new_for_xml(object.xml.c_str(), nullptr));
    g_dbus_connection_register_object(connection_, object.path.c_str(), nodes.back()->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
  }
  const guint owner = g_bus_own_name_on_connection(
      connection_, name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<BusService*>(data);
        std::lock_guard lock(self->mutex_);
        self->owned_ = true;
        self->ready_.notify_all();
      },
      nullptr, this, nullptr);
  g_main_loop_run(loop_);
  // The name goes with the service, as when a program ends.
  g_bus_unown_name(owner);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  for (GDBusNodeInfo* node : nodes) g_dbus_node_info_unref(node);
  g_object_unref(connection_);
  g_main_context_pop_thread_default(context_);
}

void BusService::on_call(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<BusService*>(data);
  g_dbus_method_invocation_return_value(invocation, self->answer_(path, method, parameters));
}

void BusService::emit(const std::string& path, const std::string& interface, const std::string& member,
                      GVariant* parameters) {
  g_dbus_connection_emit_signal(connection_, nullptr, path.c_str(), interface.c_str(), member.c_str(), parameters,
                                nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

FakeNotificationService::FakeNotificationService(const std::string& address, std::vector<std::string> capabilities)
    : capabilities_(std::move(capabilities)),
      service_(std::make_unique<BusService>(
          address, NOTIFICATIONS, std::vector<BusService::Object>{{NOTIFICATIONS_PATH, NOTIFICATIONS_XML}},
          [this](const std::string&, const std::string& method, GVariant* parameters) {
            return answer(method, parameters);
          })) {}

GVariant* FakeNotificationService::answer(const std::string& method, GVariant* parameters) {
  std::lock_guard lock(mutex_);
  if (method == "GetCapabilities") {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& capability : capabilities_) g_variant_builder_add(&list, "s", capability.c_str());
    return g_variant_new("(as)", &list);
  }
  if (method == "Notify") {
    Notification notification;
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &notification.replaces, &icon, &summary, &body, &actions,
                  &hints, &notification.expire_ms);
    notification.summary = summary;
    notification.body = body;
    const gchar* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action)) notification.actions.emplace_back(action);
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    notification.id = notification.replaces != 0 ? notification.replaces : next_id_++;
    notifications_.push_back(notification);
    return g_variant_new("(u)", notification.id);
  }
  // CloseNotification: the service then says it closed it.
  guint32 id = 0;
  g_variant_get(parameters, "(u)", &id);
  closed_.push_back(id);
  service_->emit(NOTIFICATIONS_PATH, NOTIFICATIONS, "NotificationClosed", g_variant_new("(uu)", id, 3));
  return nullptr;
}

std::vector<FakeNotificationService::Notification> FakeNotificationService::notifications() {
  std::lock_guard lock(mutex_);
  return notifications_;
}

std::vector<std::uint32_t> FakeNotificationService::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

void FakeNotificationService::action_invoked(std::uint32_t id, const std::string& action) {
  service_->emit(NOTIFICATIONS_PATH, NOTIFICATIONS, "ActionInvoked", g_variant_new("(us)", id, action.c_str()));
}

void FakeNotificationService::notification_closed(std::uint32_t id, std::uint32_t reason) {
  service_->emit(NOTIFICATIONS_PATH, NOTIFICATIONS, "NotificationClosed", g_variant_new("(uu)", id, reason));
}

}  // namespace wendloft::test
