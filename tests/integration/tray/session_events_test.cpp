// logind's signals, from a service this test serves as the system bus's,
// reach the agent window as the session and power messages.
#include <glib.h>

#include <gtest/gtest.h>

#include "platform/message_window.hpp"
#include "platform/session_events.hpp"
#include "support/private_bus.hpp"
#include "support/scoped_env.hpp"

namespace wendloft {
namespace {

using namespace platform;

constexpr const char* SESSION = "/org/freedesktop/login1/session/c1";
const char* MANAGER_XML = R"(<node><interface name="org.freedesktop.login1.Manager">
  <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
  <signal name="PrepareForSleep"><arg type="b"/></signal></interface></node>)";
const char* SESSION_XML = R"(<node><interface name="org.freedesktop.login1.Session">
  <signal name="Lock"/><signal name="Unlock"/></interface></node>)";

class SessionEventsTest : public ::testing::Test {
 protected:
  SessionEventsTest()
      : system_bus_("DBUS_SYSTEM_BUS_ADDRESS", bus_.address()), display_("DISPLAY", std::nullopt),
        logind_(bus_.address(), "org.freedesktop.login1",
                {{"/org/freedesktop/login1", MANAGER_XML}, {SESSION, SESSION_XML}},
                [](const std::string&, const std::string&, GVariant*) { return g_variant_new("(o)", SESSION); }) {
    window_ = create_message_window([this](const WindowMessage& message) -> std::intptr_t {
      received_.push_back(message);
      if (received_.size() == expected_) window_->post_quit();
      return 0;
    });
    events_ = register_session_events(*window_);
  }
  std::vector<WindowMessage> receive(std::size_t count) {
    expected_ = count;
    const guint guard = g_timeout_add(5'000, [](gpointer data) {
      static_cast<MessageWindow*>(data)->post_quit();
      return G_SOURCE_REMOVE;
    }, window_.get());
    window_->run();
    g_source_remove(guard);
    return received_;
  }
  void changed(const char* property, bool value) {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", property, g_variant_new_boolean(value));
    logind_.emit(SESSION, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                 g_variant_new("(sa{sv}as)", "org.freedesktop.login1.Session", &properties, nullptr));
  }

  test::PrivateBus bus_;
  test::ScopedEnv system_bus_, display_;
  test::BusService logind_;
  std::unique_ptr<MessageWindow> window_;
  std::unique_ptr<SessionEvents> events_;
  std::vector<WindowMessage> received_;
  std::size_t expected_ = 0;
};

TEST_F(SessionEventsTest, SleepLockAndActivityArriveAsPowerAndSessionMessages) {
  logind_.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
               g_variant_new("(b)", TRUE));
  logind_.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
               g_variant_new("(b)", FALSE));
  logind_.emit(SESSION, "org.freedesktop.login1.Session", "Lock", nullptr);
  logind_.emit(SESSION, "org.freedesktop.login1.Session", "Unlock", nullptr);
  changed("LockedHint", true);
  changed("Active", false);
  changed("Active", true);
  logind_.emit("/org/freedesktop/login1/session/other", "org.freedesktop.login1.Session", "Lock", nullptr);
  logind_.emit(SESSION, "org.freedesktop.login1.Session", "Unlock", nullptr);

  const auto messages = receive(8);
  const std::vector<std::pair<std::uint32_t, std::uintptr_t>> expected{
      {WM_POWERBROADCAST, PBT_APMSUSPEND},          {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND},
      {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK},     {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK},
      {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK},     {WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT},
      {WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT},  {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK},
  };
  ASSERT_EQ(messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(messages[i].message, expected[i].first) << i;
    EXPECT_EQ(messages[i].wparam, expected[i].second) << i;
  }
}

}  // namespace
}  // namespace wendloft
