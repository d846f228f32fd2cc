// The real agent program asked with wendloft-pipe over its socket, against the
// local server, in a user's folders of its own and on a private X11 screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "platform/data_protection.hpp"
#include "support/child_process.hpp"
#include "support/local_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "support/x11_screen.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kAgent = std::string(WENDLOFT_BIN_DIR) + "/wendloft";
const std::string kPipe = std::string(WENDLOFT_BIN_DIR) + "/wendloft-pipe";

class AgentPipeProgramTest : public test::LocalServerTest {
 protected:
  AgentPipeProgramTest() {
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
  }
  ~AgentPipeProgramTest() override {
    if (HasFailure()) std::cerr << "agent log:\n" << test::read_file(data() / "wendloft.log");
  }

  fs::path data() const { return home.path() / "local" / "Wendloft"; }

  // Starts the agent and waits until its socket answers.
  void start_agent() {
    agent = std::make_unique<test::BackgroundProgram>(std::vector<std::string>{kAgent});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (ask({"GET", "/local/status"}).exit_code != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the agent's socket never answered";
      std::this_thread::sleep_for(50ms);
    }
  }
  static test::ProgramRun ask(std::vector<std::string> args) {
    args.insert(args.begin(), kPipe);
    return test::run_program(args);
  }
  // The reply's body member `key`, compact.
  static std::string member(const test::ProgramRun& run, std::string_view key) {
    auto reply = json::parse(run.output);
    if (!reply) return "unreadable: " + run.output;
    const json::Value* body = reply->find("body");
    const json::Value* value = body ? body->find(key) : nullptr;
    return value ? json::to_compact(*value) : "absent";
  }
  void sign_in() {
    State state;
    state.server = ServerConfig{ServerMode::selfHosted, url("")};
    state.onboarding_complete = true;
    fs::create_directories(data());
    save_state(state);
    ASSERT_TRUE(store_device_token(platform::system_data_protection(), register_account("pipe-user")));
  }
  std::size_t server_requests_to(std::string_view target) const {
    std::size_t count = 0;
    for (const auto& request : server_->requests())
      if (request.target == target) ++count;
    return count;
  }

  test::TempFolder home;
  test::ScopedEnv local{"LOCALAPPDATA", (home / "local").string()};
  test::ScopedEnv runtime{"XDG_RUNTIME_DIR", (home / "run").string()};
  test::ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").string()};
  test::ScopedEnv data_home{"XDG_DATA_HOME", (home / "data").string()};
  test::ScopedEnv home_env{"HOME", home.path().string()};
  test::X11Screen screen{"1280x720x24"};
  std::unique_ptr<test::BackgroundProgram> agent;
};

TEST_F(AgentPipeProgramTest, SignedOutTheAgentAnswersAndRefusesWhatItShould) {
  start_agent();
  const auto status = ask({"GET", "/local/status?log=1"});
  EXPECT_EQ(status.exit_code, 0);
  EXPECT_EQ(member(status, "signedIn"), "false");
  EXPECT_EQ(member(status, "paused"), R"("signed out")");
  EXPECT_NE(member(status, "log").find("agent-start version=0.3.2"), std::string::npos);

  EXPECT_EQ(ask({"GET", "/local/nothing"}).output, R"({"status":404,"body":{"error":"not_found"}})" "\n");
  EXPECT_EQ(ask({"GET", "/v1/account"}).output, R"({"status":403,"body":{"error":"not_allowed"}})" "\n");
  EXPECT_EQ(ask({"GET", "/v1/partners"}).output, R"({"status":401,"body":{"error":"unauthorized"}})" "\n");

  // Bytes that are no request are dropped without a reply; the agent goes on.
  const test::TempFolder inputs;
  test::write_file(inputs / "junk", R"({"method":"GET","path":"/local/status"} trailing)");
  EXPECT_EQ(test::run_program({kPipe, "--raw"}, inputs / "junk").exit_code, 3);
  EXPECT_EQ(ask({"POST", "/local/onboarding-complete"}).output, R"({"status":200,"body":{}})" "\n");
  EXPECT_TRUE(load_state(data() / "state.json").onboarding_complete);
  EXPECT_EQ(ask({"POST", "/local/reset"}).output, R"({"status":200,"body":{}})" "\n");
  EXPECT_EQ(load_state(data() / "state.json"), State{});
}

TEST_F(AgentPipeProgramTest, SignOutTellsTheServerAndLeavesTheDeviceSignedOut) {
  sign_in();
  start_agent();
  EXPECT_EQ(member(ask({"GET", "/local/status"}), "signedIn"), "true");
  EXPECT_EQ(ask({"POST", "/v1/partners", R"({"email":"pat@example.com","name":"Pat"})"}).exit_code, 0);
  EXPECT_NE(ask({"GET", "/v1/partners"}).output.find("pat@example.com"), std::string::npos);

  EXPECT_EQ(ask({"POST", "/local/signout"}).output, R"({"status":200,"body":{}})" "\n");
  EXPECT_EQ(server_requests_to("/v1/monitoring"), 1u);
  EXPECT_EQ(member(ask({"GET", "/local/status"}), "signedIn"), "false");
  EXPECT_FALSE(fs::exists(data() / "token.bin"));
}

TEST_F(AgentPipeProgramTest, UninstallAnswersItsClientAndThenTheAgentEnds) {
  sign_in();
  start_agent();
  EXPECT_EQ(ask({"POST", "/local/uninstall"}).output, R"({"status":200,"body":{}})" "\n");
  const auto status = agent->wait_for(15s);
  ASSERT_TRUE(status) << "the agent still runs";
  EXPECT_EQ(test::exit_code(status), 0);
  EXPECT_EQ(server_requests_to("/v1/monitoring"), 1u);
  EXPECT_TRUE(load_state(data() / "state.json").reported_off);
  EXPECT_EQ(ask({"GET", "/local/status"}).exit_code, 3);
}

}  // namespace
}  // namespace wendloft
