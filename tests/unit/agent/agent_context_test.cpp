#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "agent/agent_context.hpp"
#include "core/token/device_token.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_data_protection.hpp"
#include "support/fake_scan_timer.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;

struct RecordingWindow final : AgentWindow {
  bool post(AgentMessage message, std::uintptr_t wparam) override {
    posts.emplace_back(message, wparam);
    return accept;
  }
  bool accept = true;
  std::vector<std::pair<AgentMessage, std::uintptr_t>> posts;
};

class AgentContextTest : public test::DataFolderTest {
 protected:
  AgentContextTest() : channel(make_sync_nudges()), wake(std::make_shared<test::FakeWakeEvent>()),
                       agent(protection, wake, nullptr, channel.first) {}
  test::FakeDataProtection protection;
  std::pair<NudgeSender, NudgeReceiver> channel;
  std::shared_ptr<test::FakeWakeEvent> wake;
  AgentContext agent;
};

TEST_F(AgentContextTest, StartsEmptyWithEveryFlagDown) {
  EXPECT_EQ(agent.hwnd.load(), nullptr);
  EXPECT_EQ(agent.models_generation.load(), 0u);
  for (const auto* flag : {&agent.locked, &agent.disconnected, &agent.display_off, &agent.asleep, &agent.recheck,
                           &agent.capturing, &agent.scan_started, &agent.models_recheck, &agent.episodes_reset})
    EXPECT_FALSE(flag->load());
  EXPECT_FALSE(agent.token.value.has_value());
  EXPECT_FALSE(agent.sign_in.value.server.has_value());
  EXPECT_FALSE(agent.tuning_note.value.has_value());
  EXPECT_TRUE(agent.model_notes.value.empty());
}

TEST_F(AgentContextTest, PostsReachTheWindowOnlyOnceItExists) {
  post_agent_message(agent, AgentMessage::review_notice);
  agent.session.post_status_changed();  // no window yet: nothing, no failure
  RecordingWindow window;
  window.accept = false;  // a failed post is ignored
  agent.hwnd.store(&window);
  post_agent_message(agent, AgentMessage::content_warning, 1);
  agent.session.post_status_changed();
  ASSERT_EQ(window.posts.size(), 2u);
  EXPECT_EQ(window.posts[0], std::pair(AgentMessage::content_warning, std::uintptr_t{1}));
  EXPECT_EQ(window.posts[1].first, AgentMessage::status_changed);
  EXPECT_EQ(static_cast<std::uint32_t>(AgentMessage::status_changed), 0x8002u);
}

TEST_F(AgentContextTest, SendAgentEventNudgesTheSyncThread) {
  send_agent_event(agent, "start");
  EXPECT_EQ(channel.second.receive(0ms), "start");
}

TEST_F(AgentContextTest, SessionSignOutGoesThroughTheContextsMembers) {
  agent.state.value.server = ServerConfig{ServerMode::selfHosted, "https://server.example"};
  agent.state.value.onboarding_complete = true;
  agent.session.set_session_token("device-token");
  ASSERT_TRUE(store_device_token(protection, "device-token"));
  EXPECT_TRUE(is_signed_in(agent.session));

  sign_out(agent.session, "test");
  EXPECT_FALSE(is_signed_in(agent.session));
  EXPECT_FALSE(agent.token.value.has_value());
  EXPECT_FALSE(agent.state.value.onboarding_complete);
  EXPECT_EQ(wake->sets, 1);
}

TEST(AgentCellTest, ReadingTheContextBeforeItIsPublishedStopsTheProcess) {
  AgentCell cell;
  EXPECT_EQ(cell.get(), nullptr);
  EXPECT_DEATH(cell.expect(), "panic: agent started");
}

TEST(AgentCellTest, APublishedContextIsTheOneReadBack) {
  static test::FakeDataProtection protection;
  static AgentCell cell;  // the published context lives as long as the process
  auto context = std::make_unique<AgentContext>(protection, std::make_shared<test::FakeWakeEvent>(), nullptr,
                                                make_sync_nudges().first);
  AgentContext* published = context.get();
  cell.set(std::move(context));
  EXPECT_EQ(&cell.expect(), published);
}

}  // namespace
}  // namespace wendloft
