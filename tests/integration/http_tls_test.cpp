// HTTPS is verified: a server whose certificate no trusted authority signed is refused.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "core/http/request.hpp"
#include "support/local_server.hpp"
#include "support/temp_folder.hpp"

namespace wendloft {
namespace {

TEST(HttpTls, RefusesAnUntrustedCertificate) {
  test::TempFolder folder;
  const std::string key = (folder.path() / "key.pem").string();
  const std::string cert = (folder.path() / "cert.pem").string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert +
                           "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);

  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  server.set_read_timeout(std::chrono::milliseconds(200));
  std::atomic<int> answered = 0;
  server.Get("/v1/info", [&](const httplib::Request&, httplib::Response& res) {
    ++answered;
    res.set_content("{}", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  auto http = test::open_test_transport();
  EXPECT_FALSE(http_request(*http, "GET", "https://127.0.0.1:" + std::to_string(port) + "/v1/info", "tok", std::nullopt));
  EXPECT_EQ(answered, 0);
  server.stop();
  listener.join();
}

using HttpTlsPlainServer = test::LocalServerTest;

TEST_F(HttpTlsPlainServer, HttpsToAPlainServerFails) {
  const std::string plain = server_->base_url();
  const std::string https = "https://" + plain.substr(std::string("http://").size()) + "/v1/info";
  // No fallback to plain HTTP: the handshake fails and so does the request.
  EXPECT_FALSE(http_request(*http_, "GET", https, std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace wendloft
