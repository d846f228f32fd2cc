// Balloons and the quit question through a notification service that this
// test serves on a D-Bus daemon of its own.
#include <glib.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/message_window.hpp"
#include "platform/tray.hpp"
#include "support/private_bus.hpp"
#include "support/scoped_env.hpp"

namespace wendloft {
namespace {

using platform::WindowMessage;

constexpr std::uint32_t CALLBACK_MESSAGE = platform::WM_APP + 1;
constexpr std::uint32_t ANSWER_MESSAGE = platform::WM_APP + 6;
constexpr platform::TrayMessages MESSAGES{CALLBACK_MESSAGE, ANSWER_MESSAGE, 0xC000};

class NotificationTrayTest : public ::testing::Test {
 protected:
  NotificationTrayTest()
      : session_bus_("DBUS_SESSION_BUS_ADDRESS", bus_.address()), runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()) {
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all);
    window_ = platform::create_message_window([this](const WindowMessage& message) -> std::intptr_t {
      received_.push_back(message);
      window_->post_quit();
      return 0;
    });
  }
  void open(std::vector<std::string> capabilities) {
    service_ = std::make_unique<test::FakeNotificationService>(bus_.address(), std::move(capabilities));
    tray_ = platform::open_tray(*window_, MESSAGES, 0, [this](std::string line) { log_.push_back(std::move(line)); });
  }
  // The next message the tray posts; none within 5 s.
  std::optional<WindowMessage> next_message() {
    received_.clear();
    const guint guard = g_timeout_add(5'000, [](gpointer data) {
      static_cast<platform::MessageWindow*>(data)->post_quit();
      return G_SOURCE_REMOVE;
    }, window_.get());
    // The run ends after one message or the guard.
    window_->run();
    g_source_remove(guard);
    if (received_.empty()) return std::nullopt;
    return received_.front();
  }

  test::PrivateBus bus_;
  test::ScopedEnv session_bus_;
  test::TempFolder runtime_;
  test::ScopedEnv runtime_env_;
  std::unique_ptr<platform::MessageWindow> window_;
  std::unique_ptr<test::FakeNotificationService> service_;
  std::unique_ptr<platform::Tray> tray_;
  std::vector<WindowMessage> received_;
  std::vector<std::string> log_;
};

TEST_F(NotificationTrayTest, EachBalloonReplacesTheLastAndOnlyAClickOnTheCurrentOneCounts) {
  open({"actions", "body"});
  EXPECT_TRUE(tray_->show_balloon("Wendloft saw something concerning", "It will be in your next report.",
                                  platform::BalloonKind::info));
  EXPECT_TRUE(tray_->show_balloon("Get this content off your screen", "Test mode", platform::BalloonKind::warning));
  const auto shown = service_->notifications();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].replaces, 0u);
  EXPECT_EQ(shown[1].replaces, shown[0].id);
  EXPECT_EQ(shown[1].summary, "Get this content off your screen");
  EXPECT_EQ(shown[1].body, "Test mode");
  EXPECT_TRUE(log_.empty());

  service_->action_invoked(shown[1].id + 7, "default");  // some other program's notification
  service_->action_invoked(shown[1].id, "default");
  const auto click = next_message();
  ASSERT_TRUE(click.has_value());
  EXPECT_EQ(click->message, CALLBACK_MESSAGE);
  EXPECT_EQ(click->lparam, static_cast<std::intptr_t>(platform::NIN_BALLOONUSERCLICK));
  EXPECT_EQ(received_.size(), 1u);
}

TEST_F(NotificationTrayTest, TheQuestionIsAnsweredByItsActionsAndClosingItIsCancel) {
  open({"actions"});
  tray_->ask("Monitoring stops and your partners are emailed.", "Quit Wendloft?");
  auto question = service_->notifications().back();
  EXPECT_EQ(question.summary, "Quit Wendloft?");
  EXPECT_EQ(question.actions, (std::vector<std::string>{"ok", "OK", "cancel", "Cancel"}));
  EXPECT_EQ(question.expire_ms, 0);
  service_->action_invoked(question.id, "ok");
  auto answer = next_message();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->message, ANSWER_MESSAGE);
  EXPECT_EQ(answer->wparam, platform::IDOK);

  tray_->ask("Monitoring stops and your partners are emailed.", "Quit Wendloft?");
  question = service_->notifications().back();
  service_->notification_closed(question.id, 2);  // dismissed by the user
  answer = next_message();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->wparam, platform::IDCANCEL);
  EXPECT_TRUE(log_.empty());
}

TEST_F(NotificationTrayTest, AQuestionTakenAwayGetsNoAnswer) {
  open({"actions"});
  tray_->ask("Monitoring stops and your partners are emailed.", "Quit Wendloft?");
  const auto question = service_->notifications().back();
  tray_->close_question();  // the service then says it closed it
  EXPECT_EQ(service_->closed(), (std::vector<std::uint32_t>{question.id}));
  EXPECT_FALSE(next_message().has_value());
}

TEST_F(NotificationTrayTest, AServiceWithoutActionsLeavesTheQuestionToTheLog) {
  open({"body"});
  tray_->ask("Monitoring stops and your partners are emailed.", "Quit Wendloft?");
  EXPECT_TRUE(service_->notifications().empty());
  EXPECT_EQ(log_, (std::vector<std::string>{"tray-question Quit Wendloft?"}));
}

}  // namespace
}  // namespace wendloft
