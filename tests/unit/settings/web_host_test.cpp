#include "settings/web_host.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "settings/web_files.hpp"
#include "support/fake_shell_opener.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::settings {
namespace {

using test::FakeShellOpener;

// A scripted agent: records what reaches it and answers with one reply (or none).
struct FakeAgent {
  std::optional<Response> reply = Response{200, json::Value::object(), false};
  std::vector<Request> requests;

  AgentCall call() {
    return [this](const Request& request) {
      requests.push_back(request);
      return reply;
    };
  }
};

Response reply_of(std::uint16_t status, std::string_view body_json) {
  return {status, *json::parse(body_json), false};
}

// The body as the pipe message carries it (null when there is none).
std::string body_text(const Request& request) {
  return request.body ? json::to_compact(*request.body) : "null";
}

class WebHostTest : public ::testing::Test {
 protected:
  WebResponse ask(std::string method, std::string uri, std::string body = {}) {
    return settings_reply({std::move(method), std::move(uri), std::move(body)}, services());
  }
  WebHostServices services() {
    return {agent_.call(), &opener_, [this] { return data_folder_; }};
  }

  FakeAgent agent_;
  FakeShellOpener opener_;
  test::TempFolder folder_;
  std::filesystem::path data_folder_ = folder_.path();
};

void expect_fixed_headers(const WebResponse& response, std::string_view content_type) {
  ASSERT_EQ(response.headers.size(), 3u);
  EXPECT_EQ(response.headers[0].first, "content-type");
  EXPECT_EQ(response.headers[0].second, content_type);
  EXPECT_EQ(response.headers[1].first, "cache-control");
  EXPECT_EQ(response.headers[1].second, "no-store");
  EXPECT_EQ(response.headers[2].first, "content-security-policy");
  EXPECT_EQ(response.headers[2].second, SETTINGS_CSP);
}

TEST(SettingsCspTest, IsTheFixedPolicy) { EXPECT_EQ(SETTINGS_CSP.size(), 97u); }

struct FileCase {
  const char* name;
  const char* method;
  const char* uri;
  std::string_view (*file)();
  const char* content_type;
};

TEST_F(WebHostTest, ServesTheEmbeddedFilesWhateverTheMethodOrQuery) {
  const FileCase cases[] = {
      {"root", "GET", "/", web_index_html, "text/html; charset=utf-8"},
      {"empty path", "GET", "", web_index_html, "text/html; charset=utf-8"},
      {"index with a query", "GET", "/index.html?x=1", web_index_html, "text/html; charset=utf-8"},
      {"root with a bare query", "GET", "/?", web_index_html, "text/html; charset=utf-8"},
      {"script by POST", "POST", "/app.js", web_app_js, "text/javascript; charset=utf-8"},
      {"styles", "GET", "/style.css", web_style_css, "text/css; charset=utf-8"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WebResponse response = ask(c.method, c.uri);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.file());
    expect_fixed_headers(response, c.content_type);
  }
  EXPECT_TRUE(agent_.requests.empty());
}

TEST_F(WebHostTest, AnythingElseIsNotFoundWithTheFixedHeaders) {
  // Paths match byte for byte: no decoding, no folding, no normalising.
  for (const char* uri : {"/favicon.ico", "/../app.js", "/app.js/", "/%61pp.js", "//app.js", "/APP.JS",
                          "/ap", "app.js", "/index.html#x", "/ api"}) {
    SCOPED_TRACE(uri);
    const WebResponse response = ask("GET", uri);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, "not found");
    expect_fixed_headers(response, "text/plain");
  }
  EXPECT_TRUE(agent_.requests.empty());
}

struct ForwardCase {
  const char* name;
  const char* method;
  const char* uri;
  const char* body;
  const char* agent_path;
  const char* agent_body;  // compact JSON of the forwarded body
};

TEST_F(WebHostTest, ForwardsApiCallsWithoutThePrefix) {
  const ForwardCase cases[] = {
      {"status", "GET", "/api/local/status", "", "/local/status", "null"},
      {"query kept", "GET", "/api/local/status?log=1", "", "/local/status?log=1", "null"},
      {"bare question mark kept", "GET", "/api/local/status?", "", "/local/status?", "null"},
      {"prefix alone", "GET", "/api", "", "", "null"},
      {"prefix alone with a query", "GET", "/api?a", "", "?a", "null"},
      {"prefix followed by letters", "GET", "/apix", "", "x", "null"},
      {"padded JSON object", "POST", "/api/v1/partners", "  {\"email\":\"a@b.c\",\"n\":1}\n ",
       "/v1/partners", R"({"email":"a@b.c","n":1})"},
      {"JSON null", "POST", "/api/local/x", " null ", "/local/x", "null"},
      {"JSON text", "PUT", "/api/local/x", "\"hi\"", "/local/x", "\"hi\""},
      {"not JSON", "POST", "/api/local/password", "user=a&pass=b", "/local/password", "null"},
      {"JSON then more", "POST", "/api/local/x", "{} {}", "/local/x", "null"},
      {"extension method as written", "PROPFIND", "/api/local/x", "", "/local/x", "null"},
      {"open-logs lookalike", "POST", "/api/local/open-logs/", "", "/local/open-logs/", "null"},
  };
  for (const ForwardCase& c : cases) {
    SCOPED_TRACE(c.name);
    agent_.requests.clear();
    const WebResponse response = ask(c.method, c.uri, c.body);
    ASSERT_EQ(agent_.requests.size(), 1u);
    EXPECT_EQ(agent_.requests[0].method, c.method);
    EXPECT_EQ(agent_.requests[0].path, c.agent_path);
    EXPECT_EQ(body_text(agent_.requests[0]), c.agent_body);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{}");
    expect_fixed_headers(response, "application/json");
  }
}

TEST_F(WebHostTest, AgentAnswersPassThroughUnchanged) {
  const struct {
    const char* name;
    std::uint16_t status;
    const char* body;
    const char* expected;
  } cases[] = {
      {"error code", 400, R"({"error":"invalid"})", R"({"error":"invalid"})"},
      {"server status", 502, R"({"error":"http"})", R"({"error":"http"})"},
      {"member order kept", 200, R"({"z":1,"a":{"y":true,"b":null}})", R"({"z":1,"a":{"y":true,"b":null}})"},
      {"null body", 204, "null", "null"},
      {"array", 200, "[1, 2.5, \"x\"]", R"([1,2.5,"x"])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    agent_.reply = reply_of(c.status, c.body);
    const WebResponse response = ask("GET", "/api/local/status");
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.expected);
    expect_fixed_headers(response, "application/json");
  }
}

TEST_F(WebHostTest, NoAgentAnswers503Agent) {
  agent_.reply = std::nullopt;
  for (const char* uri : {"/api/local/status", "/api/v1/partners", "/api"}) {
    SCOPED_TRACE(uri);
    const WebResponse response = ask("POST", uri, "{}");
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.body, R"({"error":"agent"})");
    expect_fixed_headers(response, "application/json");
  }
}

TEST_F(WebHostTest, OpenLogsOpensTheDataFolderAndNeverReachesTheAgent) {
  agent_.reply = std::nullopt;
  for (const char* uri : {"/api/local/open-logs", "/api/local/open-logs?x"}) {
    const WebResponse response = ask("POST", uri);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{}");
    expect_fixed_headers(response, "application/json");
  }
  EXPECT_TRUE(agent_.requests.empty());
  EXPECT_EQ(opener_.opened(), (std::vector<std::string>{data_folder_.string(), data_folder_.string()}));
}

TEST_F(WebHostTest, OpenLogsWithoutADataFolderStillAnswersAndOpensNothing) {
  const struct {
    const char* name;
    std::filesystem::path folder;
  } cases[] = {{"missing", folder_ / "gone"}, {"a file", folder_ / "file"}};
  test::write_file(folder_ / "file", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data_folder_ = c.folder;
    const WebResponse response = ask("GET", "/api/local/open-logs");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{}");
  }
  EXPECT_TRUE(opener_.opened().empty());
  EXPECT_TRUE(agent_.requests.empty());
}

TEST_F(WebHostTest, BrowserSignInOpensATextUrlOnceWhateverTheStatus) {
  const struct {
    const char* name;
    const char* uri;
    std::uint16_t status;
    const char* body;
    std::vector<std::string> opened;
  } cases[] = {
      {"success", "/api/local/signin/browser", 200, R"({"url":"https://s.test/auth?x=1"})",
       {"https://s.test/auth?x=1"}},
      {"error status with a url", "/api/local/signin/browser", 400, R"({"error":"x","url":"HTTP://s.test/"})",
       {"HTTP://s.test/"}},
      {"with a query", "/api/local/signin/browser?a=1", 200, R"({"url":"https://s.test/"})", {"https://s.test/"}},
      {"no url", "/api/local/signin/browser", 200, R"({"other":"https://s.test/"})", {}},
      {"url is a number", "/api/local/signin/browser", 200, R"({"url":5})", {}},
      {"url is not a web address", "/api/local/signin/browser", 200, R"({"url":"mailto:a@b.c"})", {}},
      {"body is a text", "/api/local/signin/browser", 200, R"("https://s.test/")", {}},
      {"other path", "/api/local/signin/browser/", 200, R"({"url":"https://s.test/"})", {}},
      {"other route", "/api/local/status", 200, R"({"url":"https://s.test/"})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShellOpener opener;
    agent_.reply = reply_of(c.status, c.body);
    const WebHostServices services{agent_.call(), &opener, [this] { return data_folder_; }};
    const WebResponse response = settings_reply({"POST", c.uri, "{}"}, services);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(opener.opened(), c.opened);
  }
}

TEST_F(WebHostTest, ServeAnswersThroughTheResponderOnce) {
  int answers = 0;
  WebResponse answered;
  serve_settings_request({"GET", "/missing", ""}, [&](WebResponse response) {
    ++answers;
    answered = std::move(response);
  }, services());
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answered.status, 404);
}

}  // namespace
}  // namespace wendloft::settings
