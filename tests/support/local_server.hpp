#pragma once
// A test against the local Wendloft server running in this process on loopback,
// with the real HTTP transport set to short time-outs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "devserver/lib/dev_server.hpp"
#include "platform/http.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::test {

// The transport's stall time-out in tests; server delays past it make a hang.
inline constexpr std::chrono::seconds kTestStallTimeout{1};

std::unique_ptr<platform::HttpTransport> open_test_transport();

// How many of the latest requests the fixture's server keeps for `requests()`.
inline constexpr std::size_t kRecordedRequests = 256;

// Registers an account with one device on the server at `base_url`; its bearer
// token, or an empty text when the server refused.
std::string register_device_account(platform::HttpTransport& http, const std::string& base_url,
                                    const std::string& username, const std::string& install_id = "install-1");

class LocalServerTest : public ::testing::Test {
 protected:
  LocalServerTest();

  // The server's URL of `path` ("/v1/info").
  std::string url(std::string_view path) const { return server_->base_url() + std::string(path); }
  // Registers an account with one device and gives its bearer token.
  std::string register_account(const std::string& username, const std::string& install_id = "install-1");
  // Starts a fresh server on the same data folder (a restart).
  void restart();

  TempFolder data_;
  std::unique_ptr<devserver::DevServer> server_;
  std::unique_ptr<platform::HttpTransport> http_;
};

}  // namespace wendloft::test
