#include <gtest/gtest.h>

#include "core/localapi/state_routes.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_session_host.hpp"

namespace wendloft {
namespace {

class StateRoutesTest : public test::DataFolderTest {
 protected:
  State saved() const { return load_state(data() / "state.json"); }
  test::FakeSessionHost host;
};

TEST_F(StateRoutesTest, TuningResetKeepsOnlyMeteredDownloads) {
  for (const bool metered : {true, false}) {
    Developer& developer = host.state_value.developer;
    developer.metered_downloads = metered;
    developer.thresholds = Thresholds{0.1, 0.2};
    developer.stage2_mode = "always";
    developer.neutral_overrules_from = 0.7;
    developer.log_regions = true;
    reset_tuning_overrides(host);
    Developer expected;
    expected.metered_downloads = metered;
    EXPECT_EQ(host.state_value.developer, expected);
    EXPECT_EQ(saved().developer, expected);
  }
  EXPECT_NE(log_text().find("developer-reset-tuning"), std::string::npos);
}

TEST_F(StateRoutesTest, ResetAndOnboardingAreSaved) {
  complete_onboarding(host);
  EXPECT_TRUE(saved().onboarding_complete);

  host.state_value.server = ServerConfig{ServerMode::selfHosted, "https://s.example"};
  host.state_value.reported_off = true;
  host.state_value.test_until = "2030-01-01T00:00:00Z";
  host.state_value.models["win-marqo"] = Installed{"1", "aa", "m.onnx"};
  reset_state(host);
  EXPECT_EQ(host.state_value, State{});
  EXPECT_EQ(saved(), State{});
}

}  // namespace
}  // namespace wendloft
