// wendloft-pipe against a pipe server in this process, on the name the tool
// reaches: the session's own (on Windows such tests take turns).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/json/writer.hpp"
#include "core/pipe/pipe_transport.hpp"
#include "support/child_process.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/temp_folder.hpp"
#include "support/test_pipe_server.hpp"

namespace wendloft {
namespace {

using namespace std::chrono_literals;

const std::string kTool = std::string(WENDLOFT_BIN_DIR) + "/wendloft-pipe";

class PipeToolTest : public test::DataFolderTest {
 protected:
  PipeToolTest() {
    service_.route = [this](const Request& request) {
      ++routed_;
      auto body = json::Value::object();
      body.set("method", json::Value::from_string(request.method)).set("path", json::Value::from_string(request.path));
      body.set("body", request.body ? *request.body : json::Value::from_string("absent"));
      return Response{201, std::move(body)};
    };
  }
  void start_server() { server_.start(service_); }

  test::TestPipeServer server_{test::PipeName::session};
  PipeService service_;
  std::atomic<int> routed_{0};
};

TEST_F(PipeToolTest, SendsOneRequestAndPrintsTheReplyOnOneLine) {
  start_server();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string output;
  };
  const Case cases[] = {
      {{"GET", "/local/status?dev=1"}, 0,
       R"({"status":201,"body":{"body":"absent","method":"GET","path":"/local/status?dev=1"}})"
       "\n"},
      {{"POST", "/local/models/delete", R"( {"slot":"win-marqo"} )"}, 0,
       R"({"status":201,"body":{"body":{"slot":"win-marqo"},"method":"POST","path":"/local/models/delete"}})"
       "\n"},
      {{"POST", "/local/reset", "null"}, 0,
       R"({"status":201,"body":{"body":"absent","method":"POST","path":"/local/reset"}})"
       "\n"},
      {{"POST", "/local/reset", "{not json"}, 2, ""},
      {{"POST", "/local/reset", "{} {}"}, 2, ""},
      {{"GET"}, 2, ""},
      {{"GET", "/a", "1", "2"}, 2, ""},
  };
  int sent = 0;
  for (const auto& c : cases) {
    std::vector<std::string> argv{kTool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = test::run_program(argv);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0];
    EXPECT_EQ(run.output, c.output);
    if (c.exit_code == 0) ++sent;
  }
  EXPECT_EQ(routed_, sent);
}

TEST_F(PipeToolTest, RawModeSendsStandardInputAsTheWholeMessage) {
  start_server();
  const test::TempFolder inputs;
  test::write_file(inputs / "request", R"(["PUT","/local/developer",{"marqoGate":0.5}])");
  const auto sent = test::run_program({kTool, "--raw"}, inputs / "request");
  EXPECT_EQ(sent.exit_code, 0);
  EXPECT_EQ(sent.output,
            R"({"status":201,"body":{"body":{"marqoGate":0.5},"method":"PUT","path":"/local/developer"}})");

  // Bytes that are no request get no reply.
  test::write_file(inputs / "junk", R"({"method":"GET","method":"GET","path":"/"})");
  const auto junk = test::run_program({kTool, "--raw"}, inputs / "junk");
  EXPECT_EQ(junk.exit_code, 3);
  EXPECT_EQ(junk.output, "");
  EXPECT_EQ(routed_, 1);
}

TEST_F(PipeToolTest, NoAgentMeansExitThreeAtOnce) {
  const auto started = std::chrono::steady_clock::now();
  const auto run = test::run_program({kTool, "GET", "/local/status"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.output, "");
  // Well inside the 5 s a busy agent is retried for; a Wine process alone takes a
  // good part of a second to start on a busy machine.
#ifdef _WIN32
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
#else
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
#endif
}

}  // namespace
}  // namespace wendloft
