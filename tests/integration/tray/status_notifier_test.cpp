// The tray icon as a StatusNotifierItem, against a watcher this test serves on
// a D-Bus daemon of its own and a client that acts as the panel.
#include <glib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/message_window.hpp"
#include "platform/tray.hpp"
#include "support/private_bus.hpp"
#include "support/scoped_env.hpp"

namespace wendloft {
namespace {

using namespace platform;

constexpr std::uint32_t CALLBACK_MESSAGE = WM_APP + 1;
constexpr std::uint32_t SHELL_RESTART = 0xC000;
constexpr TrayMessages MESSAGES{CALLBACK_MESSAGE, WM_APP + 6, SHELL_RESTART};
const char* WATCHER_XML = R"(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method></interface></node>)";

class StatusNotifierTest : public ::testing::Test {
 protected:
  StatusNotifierTest()
      : session_bus_("DBUS_SESSION_BUS_ADDRESS", bus_.address()), runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()) {
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all);
    window_ = create_message_window([this](const WindowMessage& message) -> std::intptr_t {
      received_.push_back(message);
      return 0;
    });
  }
  void start_watcher() {
    watcher_ = std::make_unique<test::BusService>(
        bus_.address(), "org.kde.StatusNotifierWatcher",
        std::vector<test::BusService::Object>{{"/StatusNotifierWatcher", WATCHER_XML}},
        [this](const std::string&, const std::string&, GVariant* parameters) -> GVariant* {
          const gchar* name = nullptr;
          g_variant_get(parameters, "(&s)", &name);
          std::lock_guard lock(mutex_);
          registered_.emplace_back(name);
          return nullptr;
        });
  }
  std::vector<std::string> registered() {
    std::lock_guard lock(mutex_);
    return registered_;
  }
  // Runs this thread's loop until `done` or 5 s.
  template <typename Done>
  bool pump_until(Done done) {
    const gint64 deadline = g_get_monotonic_time() + 5'000'000;
    while (!done() && g_get_monotonic_time() < deadline) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2'000);
    }
    return done();
  }
  // `calls` run as the panel on a thread and connection of its own while this loop serves the item.
  void as_panel(std::function<void(GDBusConnection*)> calls) {
    std::atomic<bool> done = false;
    std::thread panel([&] {
      GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
          bus_.address().c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      calls(connection);
      g_object_unref(connection);
      done = true;
    });
    pump_until([&] { return done.load(); });
    panel.join();
  }
  static GVariant* call(GDBusConnection* connection, const std::string& service, const char* path,
                        const char* interface, const char* method, GVariant* parameters) {
    return g_dbus_connection_call_sync(connection, service.c_str(), path, interface, method, parameters, nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, 3'000, nullptr, nullptr);
  }
  static GVariant* property(GDBusConnection* connection, const std::string& service, const char* path,
                            const char* interface, const char* name) {
    GVariant* reply = call(connection, service, path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", interface, name));
    if (reply == nullptr) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }

  test::PrivateBus bus_;
  test::ScopedEnv session_bus_;
  test::TempFolder runtime_;
  test::ScopedEnv runtime_env_;
  std::unique_ptr<MessageWindow> window_;
  std::unique_ptr<test::BusService> watcher_;
  std::mutex mutex_;
  std::vector<std::string> registered_;
  std::vector<WindowMessage> received_;
  std::vector<std::string> log_;
};

TrayIconRecord record(std::string tooltip) {
  return {IconPixmap{1, {0xFF, 0x10, 0x20, 0x30}}, tooltip,
          {{.label = "not signed in", .greyed = true}, {}, {.label = "Open Wendloft", .command = 1, .is_default = true},
           {.label = "Quit Wendloft", .command = 2}}};
}

TEST_F(StatusNotifierTest, TheItemShowsTheIconTipAndMenuAndPassesOnClicks) {
  start_watcher();
  auto tray = open_tray(*window_, MESSAGES, 0, [this](std::string line) { log_.push_back(std::move(line)); });
  tray->add(record("Wendloft: not signed in"));
  ASSERT_TRUE(pump_until([&] { return !registered().empty(); }));
  const std::string item = registered()[0];
  EXPECT_TRUE(item.starts_with("org.kde.StatusNotifierItem-")) << item;

  std::string tooltip, icon_bytes, first_label;
  std::size_t menu_items = 0;
  as_panel([&](GDBusConnection* panel) {
    if (GVariant* pixmaps = property(panel, item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "IconPixmap")) {
      GVariantIter* list = nullptr;
      g_variant_get(pixmaps, "a(iiay)", &list);
      gint32 width = 0, height = 0;
      GVariant* bytes = nullptr;
      if (g_variant_iter_next(list, "(ii@ay)", &width, &height, &bytes)) {
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
        icon_bytes.assign(data, size);
        g_variant_unref(bytes);
      }
      g_variant_iter_free(list);
      g_variant_unref(pixmaps);
    }
    if (GVariant* tip = property(panel, item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ToolTip")) {
      const gchar* title = nullptr;
      g_variant_get_child(tip, 2, "&s", &title);
      tooltip = title;
      g_variant_unref(tip);
    }
    if (GVariant* layout = call(panel, item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)))) {
      GVariant* root = g_variant_get_child_value(layout, 1);
      GVariant* children = g_variant_get_child_value(root, 2);
      menu_items = g_variant_n_children(children);
      GVariant* first = g_variant_get_variant(g_variant_get_child_value(children, 0));
      GVariant* properties = g_variant_get_child_value(first, 1);
      const gchar* label = nullptr;
      if (g_variant_lookup(properties, "label", "&s", &label)) first_label = label;
      g_variant_unref(layout);
    }
    call(panel, item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0));
    call(panel, item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu", g_variant_new("(ii)", 0, 0));
    call(panel, item, "/MenuBar", "com.canonical.dbusmenu", "Event",
         g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), 0));  // greyed: nothing
    call(panel, item, "/MenuBar", "com.canonical.dbusmenu", "Event",
         g_variant_new("(isvu)", 4, "clicked", g_variant_new_int32(0), 0));
  });
  EXPECT_EQ(icon_bytes, std::string("\xFF\x10\x20\x30", 4));
  EXPECT_EQ(tooltip, "Wendloft: not signed in");
  EXPECT_EQ(menu_items, 4u);
  EXPECT_EQ(first_label, "not signed in");

  ASSERT_TRUE(pump_until([&] { return received_.size() >= 3; }));
  EXPECT_EQ(received_[0].lparam, static_cast<std::intptr_t>(NIN_SELECT));
  EXPECT_EQ(received_[1].lparam, static_cast<std::intptr_t>(WM_CONTEXTMENU));
  EXPECT_EQ(received_[2].message, WM_COMMAND);
  EXPECT_EQ(received_[2].wparam, 2u);
  EXPECT_EQ(received_.size(), 3u);
}

TEST_F(StatusNotifierTest, AWatcherThatComesBackIsAShellRestart) {
  start_watcher();
  auto tray = open_tray(*window_, MESSAGES, 0, [this](std::string line) { log_.push_back(std::move(line)); });
  tray->add(record("Wendloft: not signed in"));
  ASSERT_TRUE(pump_until([&] { return !registered().empty(); }));
  watcher_.reset();
  for (int i = 0; i < 50; ++i) pump_until([] { return true; }), g_usleep(2000);  // the loss arrives
  start_watcher();
  ASSERT_TRUE(pump_until([&] { return !received_.empty(); }));
  EXPECT_EQ(received_[0].message, SHELL_RESTART);
}

}  // namespace
}  // namespace wendloft
