// The real agent program asked with wendloft-pipe over its pipe (a socket on
// Linux), against the local server, in a user's folders of its own.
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
#include "support/agent_process_fixture.hpp"

namespace wendloft {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kPipe = std::string(WENDLOFT_BIN_DIR) + "/wendloft-pipe";

class AgentPipeProgramTest : public test::AgentProcessFixture {
 protected:
  // Starts the agent and waits until its pipe answers.
  void start_agent() {
    agent = start();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (ask({"GET", "/local/status"}).exit_code != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the agent's pipe never answered";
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
    save_state(state);
    ASSERT_TRUE(store_device_token(platform::system_data_protection(), register_account("pipe-user")));
  }
  std::size_t server_requests_to(std::string_view target) const {
    std::size_t found = 0;
    for (const auto& request : server_->requests())
      if (request.target == target) ++found;
    return found;
  }

#ifndef _WIN32
  test::ScopedEnv home_env{"HOME", home.path().string()};
#endif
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
  const auto status = agent->wait_for(test::PROGRAM_END_LIMIT);
  ASSERT_TRUE(status) << "the agent still runs";
  EXPECT_EQ(test::exit_code(status), 0);
  EXPECT_EQ(server_requests_to("/v1/monitoring"), 1u);
  EXPECT_TRUE(load_state(data() / "state.json").reported_off);
  EXPECT_EQ(ask({"GET", "/local/status"}).exit_code, 3);
}

}  // namespace
}  // namespace wendloft
