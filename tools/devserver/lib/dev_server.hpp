#pragma once
// A local Wendloft server for development and tests: accounts, devices, sync,
// reports, tuning, models and an update feed folder, with faults per route.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/lib/fault.hpp"

namespace wendloft::devserver {

struct ServerOptions {
  // store.db (SQLite, with its -wal and -shm files); tuning.json when present;
  // models/ with manifest.json; updates/ served as static files.
  std::filesystem::path data_folder;
  // What "v1/info" announces as the sign-in kind: "local" (password) or "browser".
  std::string auth = "local";
  // One line per request; unset: silent.
  std::function<void(std::string_view line)> log;
};

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as received
  std::multimap<std::string, std::string> headers;
  std::string body;
  int status = 0;
  bool has_header(const std::string& name) const;
  std::string header(const std::string& name) const;
};

class Store;

class DevServer {
 public:
  explicit DevServer(ServerOptions options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Loads the data folder and listens on `host` ("127.0.0.1" or "::1"); port 0
  // picks a free one. The port bound, or why it could not start.
  std::expected<std::uint16_t, std::string> start(const std::string& host = "127.0.0.1", int port = 0);
  void stop();

  std::uint16_t port() const;
  // "http://127.0.0.1:{port}" (or "http://[::1]:{port}").
  std::string base_url() const;

  FaultTable& faults();
  Store& store();
  // Keeps the latest `count` requests from now on for `requests()` (tests ask
  // for this; the server alone records nothing); 0 stops recording.
  void record_requests(std::size_t count);
  // The requests kept, oldest first.
  std::vector<RecordedRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wendloft::devserver
