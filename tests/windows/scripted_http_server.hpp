#pragma once
// A small HTTP/1.1 server on a loopback socket for the Windows transport's
// tests: each path answers with the bytes scripted for it (after an optional
// pause, or holding the connection open without a reply), and every request
// is recorded as it arrived.
#include <winsock2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wendloft::test {

struct SeenRequest {
  std::string method;
  std::string target;
  std::vector<std::string> header_lines;  // as sent, without CR LF
  std::string body;

  // The value of the first header of that name (any case); empty when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

struct ScriptedReply {
  std::string bytes;                          // the whole reply as it goes on the wire
  std::chrono::milliseconds before{0};        // silence before the first byte
  std::chrono::milliseconds hold_after{0};    // silence after the last byte, connection kept open

  // "HTTP/1.1 {status}" with Content-Length, the extra header lines and the body.
  static ScriptedReply status(int status, std::string body = {}, std::vector<std::string> headers = {});
};

class ScriptedHttpServer {
 public:
  // Listens on `address` ("127.0.0.1" or "::1") at a free port.
  explicit ScriptedHttpServer(const char* address = "127.0.0.1");
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:{port}" or "http://[::1]:{port}".
  std::string base_url() const;
  // Unscripted paths answer 200 with "{}".
  void script(const std::string& path, ScriptedReply reply);
  std::vector<SeenRequest> requests();

 private:
  void accept_loop();
  void serve(SOCKET client);
  void answer(SOCKET client);

  std::string address_;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::map<std::string, ScriptedReply> replies_;
  std::vector<SeenRequest> requests_;
  std::vector<SOCKET> clients_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace wendloft::test
