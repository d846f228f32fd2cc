// wendloft-dev-signin as its own process: a sealed token and a state that names the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "platform/data_protection.hpp"
#include "support/child_process.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/scoped_env.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(WENDLOFT_BIN_DIR) + "/wendloft-dev-signin";

class DevSigninTest : public test::DataFolderTest {
 protected:
  test::ProgramRun sign_in(const std::string& server, const std::string& input) {
    test::write_file(input_folder / "input", input);
    return test::run_program({kTool, "--server", server}, input_folder / "input");
  }
  test::TempFolder input_folder;
  test::TempFolder config_home;
  test::ScopedEnv config{"XDG_CONFIG_HOME", config_home.path().string()};
};

TEST_F(DevSigninTest, SealsTheTokenAndNamesTheServerKeepingTheRestOfTheState) {
  fs::create_directories(data());
  State before;
  before.thresholds = Thresholds{0.5, 0.8};
  before.reported_off = true;
  save_state(before);

  const auto run = sign_in("http://127.0.0.1:8080/", "device-token-1\r\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "signed in to http://127.0.0.1:8080\n");
  EXPECT_EQ(read_device_token(platform::system_data_protection()), "device-token-1");
  const State after = load_state(data() / STATE_FILE);
  EXPECT_EQ(after.server, (ServerConfig{ServerMode::selfHosted, "http://127.0.0.1:8080"}));
  EXPECT_TRUE(after.onboarding_complete);
  EXPECT_EQ(after.thresholds, before.thresholds);
  EXPECT_TRUE(after.reported_off);
}

TEST_F(DevSigninTest, ARefusedAddressAnEmptyTokenOrAFailedSealChangeNothing) {
  const struct {
    const char* name;
    const char* server;
    const char* input;
    bool block_key;
  } cases[] = {
      {"plain http to a public host", "http://example.com", "t\n", false},
      {"white space in the address", "https://a b", "t\n", false},
      {"empty token", "https://server.example", "\n", false},
      {"no input", "https://server.example", "", false},
#ifndef _WIN32
      // The Linux sealing key's folder made a file; DPAPI has nothing a test can break.
      {"seal fails", "https://server.example", "t\n", true},
#endif
  };
  for (const auto& c : cases) {
    if (c.block_key) test::write_file(config_home.path() / "wendloft", "not a folder");
    const auto run = sign_in(c.server, c.input);
    EXPECT_NE(run.exit_code, 0) << c.name;
    EXPECT_FALSE(fs::exists(data() / "token.bin")) << c.name;
    EXPECT_FALSE(fs::exists(data() / STATE_FILE)) << c.name;
  }
  EXPECT_NE(test::run_program({kTool}).exit_code, 0);
}

}  // namespace
}  // namespace wendloft
