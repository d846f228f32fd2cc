#pragma once
// Faults a test can put on a route of the local server, in place of its answer.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wendloft::devserver {

struct Fault {
  enum class Kind {
    reply,           // status, headers and body as given
    sized_body,      // status and `body_bytes` bytes of filler
    truncated_body,  // announces `body_bytes`, sends `sent_bytes`, then closes
    slow_body,       // `body_bytes` in chunks of `chunk_bytes`, `chunk_interval` apart
    close,           // the connection is closed without any reply
    delay,           // waits `delay`, then the route answers as usual
  };
  Kind kind = Kind::reply;
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::size_t body_bytes = 0;
  std::size_t sent_bytes = 0;
  std::size_t chunk_bytes = 1;
  std::chrono::milliseconds chunk_interval{0};
  // Waited before the reply of every kind but `close`.
  std::chrono::milliseconds delay{0};

  static Fault reply(int status, std::string body = {}, std::string content_type = "application/json");
  static Fault redirect(std::string location);
  static Fault sized(int status, std::size_t bytes);
  static Fault truncated(std::size_t announced, std::size_t sent);
  static Fault slow(std::size_t bytes, std::size_t chunk_bytes, std::chrono::milliseconds interval);
  static Fault close_without_reply();
  static Fault delayed(std::chrono::milliseconds delay);
};

// Faults by method and path (the path without its query).
class FaultTable {
 public:
  void set(std::string method, std::string path, Fault fault);
  void clear();
  std::optional<Fault> find(const std::string& method, const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Fault> faults_;
};

}  // namespace wendloft::devserver
