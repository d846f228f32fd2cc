#include <gtest/gtest.h>

#include <vector>

#include "support/data_folder_fixture.hpp"
#include "support/fake_data_protection.hpp"
#include "support/fake_http.hpp"
#include "support/fake_scan_timer.hpp"
#include "update/update_thread.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;

// Records each sleep and ends the schedule after `count` of them.
struct CountingSleep {
  std::vector<std::chrono::seconds> sleeps;
  std::size_t count = 0;
  UpdateSleep callable() {
    return [this](std::chrono::seconds duration) {
      sleeps.push_back(duration);
      return sleeps.size() < count;
    };
  }
};

TEST(UpdateSchedule, FirstAfterThreeMinutesThenEverySixHours) {
  CountingSleep sleep{.sleeps = {}, .count = 4};
  std::vector<std::size_t> passes_at;  // how many sleeps came before each pass
  run_update_schedule(sleep.callable(), [&] { passes_at.push_back(sleep.sleeps.size()); });
  EXPECT_EQ(sleep.sleeps, (std::vector<std::chrono::seconds>{180s, 21'600s, 21'600s, 21'600s}));
  EXPECT_EQ(passes_at, (std::vector<std::size_t>{1, 2, 3}));
}

class UpdateThreadTest : public test::DataFolderTest {
 protected:
  UpdateThreadTest()
      : channel(make_sync_nudges()),
        agent(protection, std::make_shared<test::FakeWakeEvent>(), std::make_unique<test::FakeHttp>(),
              channel.first) {}
  test::FakeHttp& http() { return static_cast<test::FakeHttp&>(*agent.http); }

  test::FakeDataProtection protection;
  std::pair<NudgeSender, NudgeReceiver> channel;
  AgentContext agent;
};

TEST_F(UpdateThreadTest, PassFetchesTheBuiltInFeedSignedInOrNot) {
  for (bool signed_in : {false, true}) {
    if (signed_in) agent.state.value.server = ServerConfig{ServerMode::managed, "https://api.wendloft.app"};
    http().push(test::FakeReply::with(404));
    agent_update_pass(agent);
  }
  ASSERT_EQ(http().exchanges.size(), 2u);
  for (const auto& exchange : http().exchanges) {
    EXPECT_EQ(exchange.method, "GET");
    EXPECT_TRUE(exchange.secure);
    EXPECT_EQ(exchange.path, "/updates/windows.json");
    for (const auto& header : exchange.headers) EXPECT_FALSE(header.starts_with("Authorization")) << header;
  }
  EXPECT_NE(log_text().find("update-current\n"), std::string::npos);
}

TEST(UpdateThreadDeathTest, APassWithoutTheAgentContextStopsTheProcess) {
  EXPECT_DEATH(run_update_thread([](std::chrono::seconds) { return true; }), "agent started");
}

}  // namespace
}  // namespace wendloft
