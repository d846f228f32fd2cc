// wendloft-devserver as its own process: prints its port, answers, stops on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "core/http/request.hpp"
#include "platform/utf8_path.hpp"
#include "support/child_process.hpp"
#include "support/local_server.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

const std::string kProgram = std::string(WENDLOFT_BIN_DIR) + "/wendloft-devserver";

// Stops the server as its user would and checks that it ends cleanly. On Windows
// that is Ctrl+C, which a program without a console never receives (and Wine
// delivers none): the test ends it there.
void expect_clean_stop(test::BackgroundProgram& server) {
#ifdef _WIN32
  server.kill();
#else
  const int status = server.stop(SIGTERM);
  EXPECT_EQ(test::exit_code(status), 0) << status;
#endif
}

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
  expect_clean_stop(server);
}

TEST(DevServerProgram, KeepsItsDataInTheFolderNamedEvenOutsideTheAnsiCodePage) {
  test::TempFolder data;
  const std::filesystem::path folder = data.path() / platform::path_from_utf8("d-\u03a9\u03bc\u6570");
  const std::string named = platform::path_to_utf8(folder);
  test::BackgroundProgram server({kProgram, "--port", "0", "--data", named}, test::BackgroundProgram::Output::read);
  const std::string first = server.read_line().value_or("");
  EXPECT_TRUE(first.ends_with(" data=" + named)) << first;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  expect_clean_stop(server);
}

TEST(DevServerProgram, RefusesBadArguments) {
  test::TempFolder data;
  const std::string folder = data.path().string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kProgram}, {kProgram, "--port", "70000", "--data", folder},
        {kProgram, "--port", "0"}, {kProgram, "--port", "0", "--data", folder, "--auth", "magic"},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST /v1/sync"},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST /v1/sync 600"},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST v1/sync 500"},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST /v1/sync 5OO"},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST /v1/sync sleep"},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST /v1/sync delay="},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST /v1/sync delay=0"},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST /v1/sync delay=60001"},
        {kProgram, "--port", "0", "--data", folder, "--fault", "POST /v1/sync delay=1s"}}) {
    const auto run = test::run_program(args);
    EXPECT_EQ(run.exit_code, 2) << args.back();
  }
}

TEST(DevServerProgram, FaultsAnswerTheirRoutesInTheirPlaceAndAStallEndsWithTheServer) {
  test::TempFolder data;
  test::BackgroundProgram server({kProgram, "--port", "0", "--data", (data.path() / "d").string(), "--fault",
                                  "POST /v1/sync 500", "--fault", "GET /v1/config stall", "--fault",
                                  "POST /v1/monitoring delay=300"},
                                 test::BackgroundProgram::Output::read);
  const std::string first = server.read_line().value_or("");
  const auto at = first.find("port=");
  ASSERT_NE(at, std::string::npos) << first;
  const std::string base = "http://127.0.0.1:" + first.substr(at + 5, first.find(' ', at) - at - 5);

  auto http = test::open_test_transport();
  auto failed = http_request(*http, "POST", base + "/v1/sync", std::nullopt, std::string("{}"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(failed->body, "");
  auto info = http_request(*http, "GET", base + "/v1/info", std::nullopt, std::nullopt);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->status, 200) << "other routes answer as usual";

  // A delayed route answers as it would, only later (here: no token, so 401).
  const auto sent = std::chrono::steady_clock::now();
  auto delayed = http_request(*http, "POST", base + "/v1/monitoring", std::nullopt, std::string("{}"));
  ASSERT_TRUE(delayed);
  EXPECT_EQ(delayed->status, 401);
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));

  // The stalled request gets no answer within the client's time-out (the test transport's 1 s).
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_FALSE(http_request(*http, "GET", base + "/v1/config?client=windows", std::nullopt, std::nullopt));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(900));
  expect_clean_stop(server);
}

}  // namespace
}  // namespace wendloft
