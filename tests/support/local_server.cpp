#include "support/local_server.hpp"

#include "core/http/request.hpp"
#include "core/json/reader.hpp"
#include "core/version.hpp"

namespace wendloft::test {

std::unique_ptr<platform::HttpTransport> open_test_transport() {
  platform::HttpSettings settings;
  settings.user_agent = USER_AGENT;
  settings.connect_timeout = std::chrono::milliseconds(2'000);
  settings.stall_timeout = kTestStallTimeout;
  return platform::open_http_transport(settings);
}

LocalServerTest::LocalServerTest() : http_(open_test_transport()) { restart(); }

void LocalServerTest::restart() {
  if (server_) server_->stop();
  server_ = std::make_unique<devserver::DevServer>(devserver::ServerOptions{data_.path() / "server", "local", {}});
  server_->record_requests(kRecordedRequests);
  auto port = server_->start();
  if (!port) ADD_FAILURE() << port.error();
}

std::string register_device_account(platform::HttpTransport& http, const std::string& base_url,
                                    const std::string& username, const std::string& install_id) {
  const std::string body = R"({"username":")" + username + R"(","password":"secret-pw","name":")" + username +
                           R"(","device":{"install_id":")" + install_id + R"(","name":"Test PC","platform":"windows"}})";
  auto reply = http_request(http, "POST", base_url + "/v1/auth/register", std::nullopt, body);
  if (!reply || reply->status != 200) return {};
  auto value = json::parse(reply->body);
  const json::Value* token = value ? value->find("token") : nullptr;
  return token ? token->text : std::string();
}

std::string LocalServerTest::register_account(const std::string& username, const std::string& install_id) {
  std::string token = register_device_account(*http_, server_->base_url(), username, install_id);
  if (token.empty()) ADD_FAILURE() << "register failed";
  return token;
}

}  // namespace wendloft::test
