// The agent process keeping events, tuning and models in step with the local
// server: real processes, files in temporary folders, on Linux a private X11
// screen (under Wine the agent cannot capture: no desktop duplication).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/crypto/digest.hpp"
#include "core/log/log.hpp"
#include "core/queue/event_queue.hpp"
#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "core/tuning/tuning.hpp"
#include "devserver/lib/store.hpp"
#include "platform/data_protection.hpp"
#include "platform/utf8_path.hpp"
#include "support/agent_process_fixture.hpp"
#include "support/test_images.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kAgent = test::AgentProcessFixture::agent_program();
const fs::path kTestModels = WENDLOFT_TEST_MODELS_DIR;

class AgentSyncProcessTest : public test::AgentProcessFixture {
 protected:
#ifndef _WIN32
  AgentSyncProcessTest() { screen.fill(100, 100, 900, 500, 0xeeeeee); }
#endif

  fs::path server_data() const { return data_.path() / "server"; }
  // A signed-in, onboarded user who quit earlier (the server was told "off"),
  // with two events left in the queue.
  void seed_agent(const std::string& device_token) {
    State state;
    state.server = ServerConfig{ServerMode::selfHosted, server_->base_url()};
    state.onboarding_complete = true;
    state.reported_off = true;
    state.developer.sample_interval_seconds = 2;
    save_state(state);
    ASSERT_TRUE(store_device_token(platform::system_data_protection(), device_token));
    EventQueue queue = load_queue(data() / "queue.json");
    for (const char* id : {"11111111-1111-4111-8111-111111111111", "22222222-2222-4222-8222-222222222222"}) {
      push_event(queue, OutgoingEvent{id, "2026-12-21T05:00:00.000Z", "example.com", "sexual", 0.7, "digest", {}, {}, {}, {}, {}});
    }
  }
  // The server's tuning (two values out of range) and a first-stage model.
  void publish_tuning_and_model() {
    fs::create_directories(server_data() / "models");
    test::write_file(server_data() / "tuning.json",
                     R"({"version":"t1","sampleIntervalSeconds":31,"stage2":{"mode":"Flags","perMinute":4}})");
    fs::copy_file(kTestModels / "colour_marqo.onnx", server_data() / "models" / "colour_marqo.onnx");
    test::write_file(server_data() / "models" / "manifest.json",
                     R"({"win-marqo":{"name":"marqo","version":"2","file":"colour_marqo.onnx"}})");
  }
#ifndef _WIN32
  // A photo-like picture on the screen, for the first-stage model to look at.
  void show_photo() {
    test::TestImage photo(400, 300);
    photo.paint_photo(0, 0, 400, 300, 7);
    screen.put_image(test::FakeImage{photo.width, photo.height, photo.bytes}, 300, 200);
  }
#endif
  std::vector<std::string> request_lines() const {
    std::vector<std::string> lines;
    for (const auto& r : server_->requests()) lines.push_back(r.method + " " + r.target);
    return lines;
  }
};

TEST_F(AgentSyncProcessTest, HeartbeatEventsNoticeTuningAndModelReachTheAgentAndServer) {
  const std::string token = register_account("sync-user");
  seed_agent(token);
  publish_tuning_and_model();
  auto agent = start();

  ASSERT_TRUE(wait_for("sync-ok events=2 reason=start pending=0\n"));
  ASSERT_TRUE(wait_for("model-installed slot=win-marqo version=2 ms="));
  EXPECT_NE(log().find("tuning updated version=t1\n"), std::string::npos);
  EXPECT_TRUE(wait_for("model-none slot=win-freepik\n"));
  // The scanner takes the new file, and loads it for a photo shown then.
  const fs::path installed = data() / "models" / "marqo-2.onnx";
  ASSERT_TRUE(wait_for("models-path " + log_text(platform::path_to_utf8(installed))));
#ifdef _WIN32
  // An agent that cannot capture tells the server it shares nothing.
  ASSERT_TRUE(wait_for("capturing=false"));
  ASSERT_TRUE(wait_for("sync-ok events=0 reason=capture pending=0\n"));
  const bool sharing = false;
#else
  show_photo();
  EXPECT_TRUE(wait_for("model-loaded"));
  const bool sharing = true;
#endif

  // The server has the heartbeat, the queued events and the "on" notice.
  {
    devserver::Store& store = server_->store();
    std::lock_guard lock(store.mutex);
    const auto account = store.account_by_username("sync-user");
    ASSERT_TRUE(account);
    const auto devices = store.devices_of(account->id);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].sharing, sharing);
    EXPECT_EQ(devices[0].app_version, "0.3.2");
    EXPECT_EQ(store.events_of(account->id).size(), 2u);
    const auto notices = store.notices_of(account->id);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].source, "screen");
    EXPECT_EQ(notices[0].state, "on");
  }
  const auto lines = request_lines();
  const auto notice = std::find(lines.begin(), lines.end(), "POST /v1/monitoring");
  const auto sync = std::find(lines.begin(), lines.end(), "POST /v1/sync");
  EXPECT_LT(notice, sync);

  // The agent's files: queue emptied, mark cleared, tuning sanitised, model recorded.
  EXPECT_EQ(test::read_file(data() / "queue.json"), "[]");
  const State state = load_state(data() / "state.json");
  EXPECT_FALSE(state.reported_off);
  ASSERT_TRUE(state.tuning);
  EXPECT_EQ(*state.tuning, parse_tuning(R"({"version":"t1","stage2":{"perMinute":4}})").value());
  EXPECT_TRUE(state.tuning_checked_at);
  ASSERT_TRUE(state.models.contains("win-marqo"));
  const Installed& record = state.models.at("win-marqo");
  EXPECT_EQ(record.version, "2");
  EXPECT_EQ(record.file, "marqo-2.onnx");
  EXPECT_EQ(record.sha256, digest_hex(sha256_digest(test::read_file(installed))));
  EXPECT_EQ(test::read_file(installed), test::read_file(server_data() / "models" / "colour_marqo.onnx"));

  EXPECT_EQ(test::stop_agent(*agent, test::StopSignal::terminate), 0);
}

TEST_F(AgentSyncProcessTest, AStoppedServerKeepsTheQueueUntilTheAgentRestartsWithItBack) {
  const std::string token = register_account("offline-user");
  seed_agent(token);
  const std::uint16_t port = server_->port();
  server_->stop();
  auto agent = start();
  ASSERT_TRUE(wait_for("sync-failed reason=start pending=2\n"));
  EXPECT_EQ(test::stop_agent(*agent, test::StopSignal::terminate), 0);
  EXPECT_EQ(load_queue(data() / "queue.json").events.size(), 2u);

  server_ = std::make_unique<devserver::DevServer>(devserver::ServerOptions{server_data(), "local", {}});
  ASSERT_TRUE(server_->start("127.0.0.1", port));
  agent = start();
  ASSERT_TRUE(wait_for("sync-ok events=2 reason=start pending=0\n"));
  EXPECT_EQ(test::read_file(data() / "queue.json"), "[]");
  EXPECT_EQ(test::stop_agent(*agent, test::StopSignal::terminate), 0);
}

TEST_F(AgentSyncProcessTest, AnUnknownTokenSignsTheAgentOut) {
  seed_agent("not-a-token-the-server-knows");
  auto agent = start();
  ASSERT_TRUE(wait_for("scan-paused signed out"));
  const std::string text = log();
  const auto unauthorized = text.find("sync-unauthorized reason=start pending=2\n");
  const auto dropped = text.find("queue-dropped count=2 reason=unauthorized\n");
  const auto signed_out = text.find("auth-signed-out reason=unauthorized\n");
  ASSERT_NE(unauthorized, std::string::npos);
  ASSERT_NE(dropped, std::string::npos);
  ASSERT_NE(signed_out, std::string::npos);
  EXPECT_LT(unauthorized, dropped);
  EXPECT_LT(dropped, signed_out);
  EXPECT_LT(signed_out, text.find("scan-paused signed out"));
  EXPECT_FALSE(fs::exists(data() / "token.bin"));
  EXPECT_EQ(test::read_file(data() / "queue.json"), "[]");
  EXPECT_EQ(test::stop_agent(*agent, test::StopSignal::terminate), 0);
}

}  // namespace
}  // namespace wendloft
