#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "core/state/session.hpp"
#include "core/token/device_token.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_session_host.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

class SessionTest : public test::DataFolderTest {
 protected:
  SessionTest() {
    fs::create_directories(data());
    host.queue_value = load_queue(data() / "queue.json");
  }
  fs::path state_path() const { return data() / "state.json"; }
  void sign_in(const std::string& token) {
    host.state_value.server = ServerConfig{ServerMode::selfHosted, "https://server.example"};
    host.token = token;
    ASSERT_TRUE(store_device_token(host.protection, token));
  }
  OutgoingEvent event(std::string id) {
    OutgoingEvent e;
    e.id = std::move(id);
    e.at = "2026-12-21T05:00:00.000Z";
    e.source = "example.com";
    e.category = "sexual";
    e.score = 0.7;
    e.tier = "digest";
    return e;
  }

  test::FakeSessionHost host;
};

TEST_F(SessionTest, SignedInNeedsBothTokenAndServer) {
  struct Case {
    bool token, server;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    host.token = c.token ? std::optional<std::string>("tok") : std::nullopt;
    if (c.server) host.state_value.server = ServerConfig{ServerMode::managed, "https://m.example"};
    else host.state_value.server.reset();
    const bool both = c.token && c.server;
    EXPECT_EQ(is_signed_in(host), both) << c.token << c.server;
    const auto snapshot = session_snapshot(host);
    ASSERT_EQ(snapshot.has_value(), both);
    if (both) {
      EXPECT_EQ(snapshot->base_url, "https://m.example");
      EXPECT_EQ(snapshot->token, "tok");
    }
  }
}

TEST_F(SessionTest, ServerSettingsAreSavedOnlyWhenTheyChange) {
  ServerSettings settings;
  settings.thresholds = Thresholds{0.6, 0.9};
  apply_server_settings(host, settings);
  EXPECT_FALSE(fs::exists(state_path()));

  host.state_value.test_until = "2030-01-01T00:00:00Z";
  settings.test_until = "2030-01-01T00:00:00Z";
  settings.name = "changed name is not kept";
  apply_server_settings(host, settings);
  EXPECT_FALSE(fs::exists(state_path()));

  settings.test_until.reset();
  apply_server_settings(host, settings);
  EXPECT_FALSE(host.state_value.test_until);
  EXPECT_FALSE(load_state(state_path()).test_until);

  fs::remove(state_path());
  settings.thresholds = Thresholds{0.45, 0.8};
  apply_server_settings(host, settings);
  EXPECT_EQ(load_state(state_path()).thresholds, (Thresholds{0.45, 0.8}));

  // A NaN never equals the stored value, so it is always written (as null, which
  // the next load rejects; the server never sends one in JSON).
  fs::remove(state_path());
  host.state_value.thresholds.digest = std::numeric_limits<double>::quiet_NaN();
  settings.thresholds.digest = std::numeric_limits<double>::quiet_NaN();
  apply_server_settings(host, settings);
  EXPECT_TRUE(fs::exists(state_path()));
}

TEST_F(SessionTest, SignOutRunsItsStepsInOrder) {
  sign_in("tok-1");
  host.state_value.onboarding_complete = true;
  host.state_value.reported_off = true;
  host.state_value.tuning = Tuning{};
  host.state_value.developer.log_regions = true;
  save_state(host.state_value);
  push_event(host.queue_value, event("e1"));
  push_event(host.queue_value, event("e2"));
  ASSERT_EQ(load_queue(data() / "queue.json").events.size(), 2u);
  host.steps.clear();
  bool token_file_gone_first = false;
  host.on_token_change = [&] { token_file_gone_first = !fs::exists(data() / "token.bin"); };
  // By the wake-up the state is saved and the sign-out is logged.
  bool saved_and_logged_before_wake = false;
  host.on_wake = [&] {
    saved_and_logged_before_wake = !load_state(state_path()).onboarding_complete &&
                                   log_text().find("auth-signed-out reason=user\n") != std::string::npos;
  };

  sign_out(host, "user");

  EXPECT_TRUE(token_file_gone_first);
  EXPECT_TRUE(saved_and_logged_before_wake);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"token=none", "queue", "state", "wake", "status"}));
  EXPECT_FALSE(is_signed_in(host));
  EXPECT_FALSE(fs::exists(data() / "token.bin"));
  EXPECT_EQ(test::read_file(data() / "queue.json"), "[]");
  EXPECT_TRUE(host.queue_value.events.empty());
  const State saved = load_state(state_path());
  ASSERT_TRUE(saved.server);
  EXPECT_EQ(saved.server->base_url, "https://server.example");
  EXPECT_FALSE(saved.onboarding_complete);
  EXPECT_FALSE(saved.reported_off);
  EXPECT_TRUE(saved.tuning);
  EXPECT_EQ(saved.developer.log_regions, true);
  EXPECT_EQ(host.wakes, 1);
  EXPECT_EQ(host.status_posts, 1);
  // The dropped events leave a trace, before the sign-out line.
  const auto dropped = log_text().find("queue-dropped count=2 reason=user\n");
  ASSERT_NE(dropped, std::string::npos);
  EXPECT_LT(dropped, log_text().find("auth-signed-out reason=user\n"));
  EXPECT_EQ(log_text().find("token-delete-failed"), std::string::npos);
}

TEST_F(SessionTest, SignOutSticksWhenTheTokenFileCannotBeDeleted) {
  sign_in("tok-1");
  // A folder with contents in place of "token.bin" cannot be removed as a file.
  fs::remove(data() / "token.bin");
  fs::create_directories(data() / "token.bin" / "held");
  sign_out(host, "unauthorized");

  EXPECT_NE(log_text().find("token-delete-failed"), std::string::npos);
  EXPECT_NE(log_text().find("auth-signed-out reason=unauthorized"), std::string::npos);
  // The next start reads the token only when the state names a server: it no longer does.
  EXPECT_FALSE(load_state(state_path()).server);
  EXPECT_FALSE(is_signed_in(host));
}

TEST_F(SessionTest, SignOutWithoutATokenFileKeepsTheServer) {
  host.state_value.server = ServerConfig{ServerMode::managed, "https://m.example"};
  sign_out(host, "account-deleted\nforged line");
  EXPECT_TRUE(load_state(state_path()).server);
  EXPECT_EQ(log_text().find("token-delete-failed"), std::string::npos);
  EXPECT_NE(log_text().find("reason=account-deleted\\x0aforged line"), std::string::npos);
  EXPECT_EQ(log_text().find("queue-dropped"), std::string::npos);  // nothing was queued
}

TEST_F(SessionTest, TestModeFollowsTheStoredEnd) {
  EXPECT_FALSE(test_mode_active(host));
  host.state_value.test_until = "2999-01-01T00:00:00Z";
  EXPECT_TRUE(test_mode_active(host));
  host.state_value.test_until = "2000-01-01T00:00:00Z";
  EXPECT_FALSE(test_mode_active(host));
  host.state_value.test_until = "2999-01-01T00:00:00";
  EXPECT_FALSE(test_mode_active(host));
}

}  // namespace
}  // namespace wendloft
