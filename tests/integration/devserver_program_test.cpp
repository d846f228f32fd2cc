// wendloft-devserver as its own process: prints its port, answers, stops on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/http/request.hpp"
#include "support/local_server.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

struct Program {
  pid_t pid = -1;
  FILE* out = nullptr;

  explicit Program(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    out = fdopen(fds[0], "r");
  }

  std::string line() {
    char buffer[512];
    if (out == nullptr || fgets(buffer, sizeof(buffer), out) == nullptr) return {};
    return buffer;
  }

  int stop() {
    int status = -1;
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      pid = -1;
    }
    return status;
  }

  ~Program() {
    stop();
    if (out != nullptr) fclose(out);
  }
};

const std::string kProgram = std::string(WENDLOFT_BIN_DIR) + "/wendloft-devserver";

TEST(DevServerProgram, ListensOnThePortItPrintsAndLogsEachRequest) {
  test::TempFolder data;
  Program server({kProgram, "--port", "0", "--data", (data.path() / "d").string()});
  const std::string first = server.line();
  const auto at = first.find("port=");
  ASSERT_NE(at, std::string::npos) << first;
  const std::string port = first.substr(at + 5, first.find(' ', at) - at - 5);
  EXPECT_TRUE(first.starts_with("listening http://127.0.0.1:" + port)) << first;

  auto http = test::open_test_transport();
  auto reply = http_request(*http, "GET", "http://127.0.0.1:" + port + "/v1/info", std::nullopt, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(server.line(), "GET /v1/info 200\n");
  const int status = server.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(DevServerProgram, RefusesBadArguments) {
  test::TempFolder data;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kProgram}, {kProgram, "--port", "70000", "--data", data.path().string()},
        {kProgram, "--port", "0"}, {kProgram, "--port", "0", "--data", data.path().string(), "--auth", "magic"}}) {
    Program program(args);
    int status = -1;
    waitpid(program.pid, &status, 0);
    program.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args.size();
  }
}

}  // namespace
}  // namespace wendloft
