// wendloft-webhost as its own process: the settings page over loopback HTTP.
#include <gtest/gtest.h>

#include <thread>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"

#include "settings/web_host.hpp"
#include "support/child_process.hpp"
#include "support/raw_http.hpp"
#include "support/recording_opener.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "support/test_pipe_server.hpp"

namespace wendloft {
namespace {

const std::string kProgram = std::string(WENDLOFT_BIN_DIR) + "/wendloft-webhost";

class WebHostProgramTest : public ::testing::Test {
 protected:
  WebHostProgramTest() {
    std::filesystem::create_directories(runtime_.path() / "run");
    std::filesystem::permissions(runtime_.path() / "run", std::filesystem::perms::owner_all);
    const std::optional<std::string> first = host_.read_line();
    const std::size_t at = first ? first->find("port=") : std::string::npos;
    if (at == std::string::npos) throw std::runtime_error("no listening line");
    port_ = static_cast<std::uint16_t>(std::stoi(first->substr(at + 5)));
    listening_ = *first;
  }

  test::RawReply ask(std::string_view method, std::string_view target, std::string_view extra = {},
                     std::string_view body = {}) {
    const auto reply = test::raw_http(port_, test::http_request_text(method, target, port_, extra, body));
    if (!reply) throw std::runtime_error("no reply");
    return *reply;
  }

  test::TempFolder runtime_;
  test::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", (runtime_.path() / "run").string()};
  test::ScopedEnv local_{"LOCALAPPDATA", runtime_.path().string()};
  test::RecordingOpener opener_;
  test::BackgroundProgram host_{{kProgram, "--port", "0"}, test::BackgroundProgram::Output::read};
  std::uint16_t port_ = 0;
  std::string listening_;
};

TEST_F(WebHostProgramTest, ServesTheEmbeddedFilesWithTheFixedHeaders) {
  EXPECT_EQ(listening_, "listening http://127.0.0.1:" + std::to_string(port_) + " port=" + std::to_string(port_));
  const struct {
    const char* target;
    const char* file;
    const char* type;
  } files[] = {{"/", "index.html", "text/html; charset=utf-8"},
               {"/index.html?x=1", "index.html", "text/html; charset=utf-8"},
               {"/app.js", "app.js", "text/javascript; charset=utf-8"},
               {"/style.css", "style.css", "text/css; charset=utf-8"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.target);
    const test::RawReply reply = ask("GET", f.target);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, test::read_file(std::filesystem::path(WENDLOFT_SOURCE_DIR) / "web" / f.file));
    EXPECT_NE(reply.head.find(std::string("\r\ncontent-type: ") + f.type + "\r\ncache-control: no-store\r\n"
                              "content-security-policy: " + std::string(settings::SETTINGS_CSP) + "\r\n"),
              std::string::npos)
        << reply.head;
  }
  for (const char* target : {"/favicon.ico", "/../app.js", "/%61pp.js", "//app.js", "/app.js/"}) {
    SCOPED_TRACE(target);
    const test::RawReply reply = ask("GET", target);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, "not found");
    EXPECT_NE(reply.head.find("cache-control: no-store"), std::string::npos);
  }
}

TEST_F(WebHostProgramTest, ApiCallsWithoutAnAgentAnswer503AndOpenLogsStillAnswers) {
  const test::RawReply status = ask("GET", "/api/local/status?");
  EXPECT_EQ(status.status, 503);
  EXPECT_EQ(status.body, R"({"error":"agent"})");
  EXPECT_NE(status.head.find("content-type: application/json"), std::string::npos);
  const test::RawReply logs = ask("POST", "/api/local/open-logs", "", "{}");
  EXPECT_EQ(logs.status, 200);
  EXPECT_EQ(logs.body, "{}");
  EXPECT_EQ(opener_.wait_for_calls(1), (std::vector<std::vector<std::string>>{{(runtime_.path() / "Wendloft").string()}}));
}

TEST_F(WebHostProgramTest, RefusesForeignHostsAndOriginsAndLogsNoQuery) {
  const std::string port = std::to_string(port_);
  const auto raw = [&](std::string request) { return test::raw_http(port_, request)->status; };
  EXPECT_EQ(raw("GET / HTTP/1.1\r\nHost: rebound.test:" + port + "\r\n\r\n"), 403);
  EXPECT_EQ(raw("GET / HTTP/1.1\r\n\r\n"), 403);
  EXPECT_EQ(raw("GET / HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n"), 200);
  EXPECT_EQ(ask("POST", "/api/local/open-logs", "Origin: https://evil.test\r\n").status, 403);
  EXPECT_EQ(ask("POST", "/api/local/reset", "Origin: null\r\n").status, 403);
  EXPECT_EQ(ask("GET", "/api/local/status?secret=1", "Origin: http://127.0.0.1:" + port + "\r\n").status, 503);
  EXPECT_EQ(raw("NONSENSE\r\n\r\n"), 400);
  EXPECT_TRUE(opener_.calls().empty()) << "a refused open-logs was served";

  std::vector<std::string> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(host_.read_line().value_or("(none)"));
  EXPECT_EQ(lines, (std::vector<std::string>{"GET / 403", "GET / 403", "GET / 200", "POST /api/local/open-logs 403",
                                             "POST /api/local/reset 403", "GET /api/local/status 503"}));
  EXPECT_EQ(host_.read_line(std::chrono::milliseconds(300)), std::nullopt) << "a line for an unreadable request";
}

// Through the tool to an agent on the local socket, and back.
TEST(WebHostAgentTest, ForwardsToTheAgentOnceItRunsAndOpensTheSignInAddressOnce) {
  test::TestPipeServer agent;  // its runtime folder is the tool's
  test::TempFolder local;
  test::ScopedEnv local_env("LOCALAPPDATA", local.path().string());
  test::RecordingOpener opener;
  test::BackgroundProgram host({kProgram, "--port", "0"}, test::BackgroundProgram::Output::read);
  const std::string first = host.read_line().value_or("");
  const auto port = static_cast<std::uint16_t>(std::stoi(first.substr(first.find("port=") + 5)));
  const auto ask = [&](std::string_view method, std::string_view target, std::string_view body = {}) {
    return test::raw_http(port, test::http_request_text(method, target, port, {}, body)).value();
  };
  EXPECT_EQ(ask("GET", "/api/local/status").status, 503);

  std::vector<std::string> asked;
  PipeService service;
  service.route = [&asked](const Request& request) {
    asked.push_back(request.method + " " + request.path + " " + (request.body ? json::to_compact(*request.body) : "-"));
    if (request.path == "/local/signin/browser")
      return Response{200, *json::parse(R"({"url":"https://sign-in.test/authorize?state=a&b=c d"})"), false};
    return Response{409, *json::parse(R"({"error":"not_allowed","z":1,"a":2})"), false};
  };
  agent.start(service);

  const test::RawReply status = ask("GET", "/api/local/status?log=1");
  EXPECT_EQ(status.status, 409);
  EXPECT_EQ(status.body, R"({"a":2,"error":"not_allowed","z":1})");  // as the agent wrote it
  const test::RawReply sign_in = ask("POST", "/api/local/signin/browser", R"( {"server":"x"} )");
  EXPECT_EQ(sign_in.status, 200);
  EXPECT_EQ(opener.wait_for_calls(1),
            (std::vector<std::vector<std::string>>{{"https://sign-in.test/authorize?state=a&b=c d"}}));
  EXPECT_EQ(asked, (std::vector<std::string>{"GET /local/status?log=1 -",
                                             R"(POST /local/signin/browser {"server":"x"})"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(opener.calls().size(), 1u) << "the sign-in address opened more than once";
}

}  // namespace
}  // namespace wendloft
