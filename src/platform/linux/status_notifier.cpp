#include "platform/linux/status_notifier.hpp"

#include <unistd.h>

namespace wendloft::platform::linux_tray {

namespace {

constexpr const char* ITEM_PATH = "/StatusNotifierItem";
constexpr const char* MENU_PATH = "/MenuBar";
constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
constexpr const char* MENU_INTERFACE = "com.canonical.dbusmenu";
constexpr const char* WATCHER = "org.kde.StatusNotifierWatcher";

const char* ITEM_XML = R"xml(<node><interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/><property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/><property name="Status" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/><property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/><property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  <signal name="NewIcon"/><signal name="NewToolTip"/><signal name="NewTitle"/><signal name="NewStatus"><arg type="s"/></signal>
</interface></node>)xml";

const char* MENU_XML = R"xml(<node><interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/><property name="Status" type="s" access="read"/>
  <property name="TextDirection" type="s" access="read"/><property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout"><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
    <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/></method>
  <method name="GetGroupProperties"><arg type="ai" direction="in"/><arg type="as" direction="in"/>
    <arg type="a(ia{sv})" direction="out"/></method>
  <method name="GetProperty"><arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="Event"><arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/>
    <arg type="u" direction="in"/></method>
  <method name="EventGroup"><arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
  <method name="AboutToShowGroup"><arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/></method>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
</interface></node>)xml";

GDBusInterfaceInfo* interface_info(const char* xml) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
  GDBusInterfaceInfo* info = g_dbus_interface_info_ref(node->interfaces[0]);
  g_dbus_node_info_unref(node);
  return info;
}

// Menu item ids on the bus: the item's place + 1 (0 is the root).
GVariant* menu_item(int id, const TrayMenuItem& item) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  if (item.label.empty()) {
    g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
  } else {
    g_variant_builder_add(&properties, "{sv}", "label", g_variant_new_string(item.label.c_str()));
    if (item.greyed) g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(FALSE));
  }
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  return g_variant_new("(ia{sv}av)", id, &properties, &children);
}

}  // namespace

std::unique_ptr<StatusNotifier> StatusNotifier::open(GDBusConnection* bus, MessageWindow& window,
                                                     const TrayMessages& messages) {
  if (bus == nullptr) return nullptr;
  auto notifier = std::unique_ptr<StatusNotifier>(new StatusNotifier(bus, window, messages));
  if (notifier->item_object_ == 0 || notifier->menu_object_ == 0) return nullptr;
  return notifier;
}

StatusNotifier::StatusNotifier(GDBusConnection* bus, MessageWindow& window, const TrayMessages& messages)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), window_(window), messages_(messages),
      service_name_("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1") {
  static GDBusInterfaceInfo* item_info = interface_info(ITEM_XML);
  static GDBusInterfaceInfo* menu_info = interface_info(MENU_XML);
  static const GDBusInterfaceVTable item_vtable{&on_item_call, &on_item_property, nullptr, {}};
  static const GDBusInterfaceVTable menu_vtable{&on_menu_call, &on_menu_property, nullptr, {}};
  item_object_ = g_dbus_connection_register_object(bus_, ITEM_PATH, item_info, &item_vtable, this, nullptr, nullptr);
  menu_object_ = g_dbus_connection_register_object(bus_, MENU_PATH, menu_info, &menu_vtable, this, nullptr, nullptr);
  name_ = g_bus_own_name_on_connection(bus_, service_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                       nullptr, nullptr);
  watcher_watch_ = g_bus_watch_name_on_connection(
      bus_, WATCHER, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        auto* self = static_cast<StatusNotifier*>(data);
        self->watcher_present_ = true;
        // The icon is added again as after a shell restart; the first time it is being added anyway.
        if (self->watcher_seen_) self->window_.post({self->messages_.taskbar_created, 0, 0});
        else self->register_with_watcher();
        self->watcher_seen_ = true;
      },
      [](GDBusConnection*, const gchar*, gpointer data) { static_cast<StatusNotifier*>(data)->watcher_present_ = false; },
      this, nullptr);
}

StatusNotifier::~StatusNotifier() {
  g_bus_unwatch_name(watcher_watch_);
  g_bus_unown_name(name_);
  g_dbus_connection_unregister_object(bus_, item_object_);
  g_dbus_connection_unregister_object(bus_, menu_object_);
  g_object_unref(bus_);
}

void StatusNotifier::register_with_watcher() {
  if (!watcher_present_) return;
  g_dbus_connection_call(bus_, WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", service_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 2'000,
                         nullptr, nullptr, nullptr);
}

bool StatusNotifier::add(const TrayIconRecord& record) {
  modify(record);
  register_with_watcher();
  return watcher_present_;
}

bool StatusNotifier::modify(const TrayIconRecord& record) {
  const bool menu_changed = record.menu.size() != record_.menu.size() ||
                            (!record.menu.empty() && record.menu[0].label != record_.menu[0].label);
  record_ = record;
  emit(ITEM_PATH, ITEM_INTERFACE, "NewIcon", nullptr);
  emit(ITEM_PATH, ITEM_INTERFACE, "NewToolTip", nullptr);
  if (menu_changed) emit(MENU_PATH, MENU_INTERFACE, "LayoutUpdated", g_variant_new("(ui)", ++revision_, 0));
  return watcher_present_;
}

void StatusNotifier::emit(const char* path, const char* interface, const char* member, GVariant* parameters) {
  g_dbus_connection_emit_signal(bus_, nullptr, path, interface, member, parameters, nullptr);
}

GVariant* StatusNotifier::pixmaps() const {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  if (record_.icon) {
    const IconPixmap& icon = *record_.icon;
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, icon.argb.data(), icon.argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(icon.size), static_cast<gint32>(icon.size), bytes);
  }
  return g_variant_builder_end(&list);
}

GVariant* StatusNotifier::layout() const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  for (std::size_t i = 0; i < record_.menu.size(); ++i)
    g_variant_builder_add(&children, "v", menu_item(static_cast<int>(i) + 1, record_.menu[i]));
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
  return g_variant_new("(u(ia{sv}av))", revision_, 0, &properties, &children);
}

void StatusNotifier::on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                  GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StatusNotifier*>(data);
  const std::string_view name(method);
  if (name == "Activate") self->window_.post({self->messages_.callback, 0, NIN_SELECT});
  if (name == "ContextMenu") self->window_.post({self->messages_.callback, 0, WM_CONTEXTMENU});
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* StatusNotifier::on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                           const gchar* name, GError**, gpointer data) {
  auto* self = static_cast<StatusNotifier*>(data);
  const std::string_view property(name);
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string("wendloft");
  if (property == "Title") return g_variant_new_string("Wendloft");
  if (property == "Status") return g_variant_new_string("Active");
  if (property == "IconName") return g_variant_new_string("");
  if (property == "IconPixmap") return self->pixmaps();
  if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (property == "Menu") return g_variant_new_object_path(MENU_PATH);
  // ToolTip: no icon name or pixmap, the status as its title, no body.
  GVariantBuilder none;
  g_variant_builder_init(&none, G_VARIANT_TYPE("a(iiay)"));
  return g_variant_new("(sa(iiay)ss)", "", &none, self->record_.tooltip.c_str(), "");
}

void StatusNotifier::on_menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StatusNotifier*>(data);
  const std::string_view name(method);
  if (name == "GetLayout") return g_dbus_method_invocation_return_value(invocation, self->layout());
  if (name == "Event") {
    gint32 id = 0;
    const gchar* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    const auto place = static_cast<std::size_t>(id - 1);
    if (std::string_view(event) == "clicked" && id > 0 && place < self->record_.menu.size()) {
      const TrayMenuItem& item = self->record_.menu[place];
      if (item.command != 0 && !item.greyed) self->window_.post({WM_COMMAND, item.command, 0});
    }
    return g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  if (name == "AboutToShow") return g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  if (name == "GetGroupProperties") {
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("a(ia{sv})"));
    for (std::size_t i = 0; i < self->record_.menu.size(); ++i) {
      GVariant* item = menu_item(static_cast<int>(i) + 1, self->record_.menu[i]);
      GVariant* properties = g_variant_get_child_value(item, 1);
      g_variant_builder_add(&items, "(i@a{sv})", static_cast<gint32>(i) + 1, properties);
      g_variant_unref(properties);
      g_variant_unref(g_variant_ref_sink(item));
    }
    return g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &items));
  }
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported", "not supported");
}

GVariant* StatusNotifier::on_menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                           const gchar* name, GError**, gpointer) {
  const std::string_view property(name);
  if (property == "Version") return g_variant_new_uint32(3);
  if (property == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  if (property == "TextDirection") return g_variant_new_string("ltr");
  return g_variant_new_string("normal");
}

}  // namespace wendloft::platform::linux_tray
