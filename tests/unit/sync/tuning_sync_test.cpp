#include "core/sync/tuning_sync.hpp"

#include <gtest/gtest.h>

#include "support/data_folder_fixture.hpp"
#include "support/fake_http.hpp"
#include "support/fake_sync_host.hpp"

namespace wendloft {
namespace {

using test::FakeReply;

class TuningSyncTest : public test::DataFolderTest {
 protected:
  test::FakeHttp http;
  test::FakeSyncHost host{http};
};

TEST_F(TuningSyncTest, SignedOutEndsWithoutACallOrALogLine) {
  host.session_host.state_value.server = ServerConfig{ServerMode::selfHosted, "https://server.example"};
  tuning_sync(host, 1000);
  EXPECT_TRUE(http.exchanges.empty());
  EXPECT_EQ(log_text(), "");
}

TEST_F(TuningSyncTest, FetchesTheTuningThenChecksTheModelsEvenAfterAFailedFetch) {
  host.session_host.state_value.server = ServerConfig{ServerMode::selfHosted, "https://server.example"};
  host.session_host.token = "tok-1";
  host.recheck = true;
  http.push(FakeReply::failure());
  for (int slot = 0; slot < 3; ++slot) http.push(FakeReply::with(404, R"({"error":"not_found"})"));
  tuning_sync(host, 1000);
  ASSERT_GE(http.exchanges.size(), 2u);
  EXPECT_EQ(http.exchanges[0].path, "/v1/config?client=windows");
  for (std::size_t i = 1; i < http.exchanges.size(); ++i) EXPECT_TRUE(http.exchanges[i].path.starts_with("/v1/model?slot=")) << i;
  // The sync thread's own flag is left for it.
  EXPECT_TRUE(host.recheck);
}

}  // namespace
}  // namespace wendloft
