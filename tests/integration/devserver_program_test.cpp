// wendloft-devserver as its own process: prints its port, answers, stops on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "core/http/request.hpp"
#include "support/child_process.hpp"
#include "support/local_server.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

const std::string kProgram = std::string(WENDLOFT_BIN_DIR) + "/wendloft-devserver";

TEST(DevServerProgram, ListensOnThePortItPrintsAndLogsEachRequest) {
  test::TempFolder data;
  test::BackgroundProgram server({kProgram, "--port", "0", "--data", (data.path() / "d").string()},
                                 test::BackgroundProgram::Output::read);
  const std::string first = server.read_line().value_or("");
  const auto at = first.find("port=");
  ASSERT_NE(at, std::string::npos) << first;
  const std::string port = first.substr(at + 5, first.find(' ', at) - at - 5);
  EXPECT_TRUE(first.starts_with("listening http://127.0.0.1:" + port)) << first;

  auto http = test::open_test_transport();
  auto reply = http_request(*http, "GET", "http://127.0.0.1:" + port + "/v1/info", std::nullopt, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(server.read_line(), "GET /v1/info 200");
  const int status = server.stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(DevServerProgram, RefusesBadArguments) {
  test::TempFolder data;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kProgram}, {kProgram, "--port", "70000", "--data", data.path().string()},
        {kProgram, "--port", "0"}, {kProgram, "--port", "0", "--data", data.path().string(), "--auth", "magic"}}) {
    const auto run = test::run_program(args);
    EXPECT_EQ(run.exit_code, 2) << args.size();
  }
}

}  // namespace
}  // namespace wendloft
