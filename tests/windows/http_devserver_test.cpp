// The WinHTTP transport against the real local server, a Linux program on
// loopback that the Windows test session starts and names in
// WENDLOFT_DEVSERVER_URL.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/http/request.hpp"
#include "core/json/reader.hpp"

namespace wendloft {
namespace {

std::string devserver_url() {
  wchar_t url[256];
  const DWORD length = ::GetEnvironmentVariableW(L"WENDLOFT_DEVSERVER_URL", url, 256);
  if (length == 0 || length >= 256) return {};
  return std::string(url, url + length);
}

TEST(WindowsHttpDevServer, SignsUpAndReachesAccountRoutesWithTheToken) {
  const std::string base = devserver_url();
  if (base.empty()) GTEST_SKIP() << "no local server: the Linux build's wendloft-devserver was not started";
  auto http = open_http_session();
  ASSERT_TRUE(http);

  auto info = http_request(*http, "GET", base + "/v1/info", std::nullopt, std::nullopt);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->status, 200);
  EXPECT_NE(info->body.find(R"("mode":"selfHosted")"), std::string::npos) << info->body;

  const std::string user = "wine-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount64());
  const std::string sign_up = R"({"username":")" + user + R"(","password":"pw-1","name":"Wine",)" +
                              R"("device":{"install_id":"i-)" + user + R"(","name":"PC","platform":"windows"}})";
  auto registered = http_request(*http, "POST", base + "/v1/auth/register", std::nullopt, sign_up);
  ASSERT_TRUE(registered);
  ASSERT_EQ(registered->status, 200) << registered->body;
  const auto reply = json::parse(registered->body);
  ASSERT_TRUE(reply);
  const json::Value* token = reply->find("token");
  ASSERT_NE(token, nullptr);

  auto settings = http_request(*http, "GET", base + "/v1/settings", token->text, std::nullopt);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->status, 200);
  EXPECT_NE(settings->body.find(R"("name":"Wine")"), std::string::npos) << settings->body;

  auto refused = http_request(*http, "GET", base + "/v1/settings", "not-a-token", std::nullopt);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
}

}  // namespace
}  // namespace wendloft
