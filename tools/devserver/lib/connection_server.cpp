#include "devserver/lib/connection_server.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "devserver/lib/socket_calls.hpp"

namespace wendloft::devserver {
namespace {

using sockets::wait_for;

class SocketStream final : public httplib::Stream {
 public:
  SocketStream(socket_t fd, int read_timeout_ms, int write_timeout_ms)
      : fd_(fd), read_timeout_ms_(read_timeout_ms), write_timeout_ms_(write_timeout_ms) {}

  bool is_readable() const override { return buffered_ < filled_ || wait_for(fd_, POLLIN, read_timeout_ms_); }
  bool is_writable() const override { return wait_for(fd_, POLLOUT, write_timeout_ms_); }

  ssize_t read(char* out, size_t size) override {
    if (buffered_ == filled_) {
      if (!wait_for(fd_, POLLIN, read_timeout_ms_)) return -1;
      const long n = sockets::receive(fd_, buffer_, sizeof(buffer_));
      if (n <= 0) return n;
      buffered_ = 0;
      filled_ = static_cast<size_t>(n);
    }
    const size_t length = std::min(size, filled_ - buffered_);
    std::memcpy(out, buffer_ + buffered_, length);
    buffered_ += length;
    return static_cast<ssize_t>(length);
  }

  ssize_t write(const char* data, size_t size) override {
    if (!is_writable()) return -1;
    return sockets::send(fd_, data, size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { sockets::address_of(fd_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { sockets::address_of(fd_, false, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  socket_t fd_;
  int read_timeout_ms_;
  int write_timeout_ms_;
  char buffer_[4096];
  size_t buffered_ = 0;
  size_t filled_ = 0;
};

// The method and path of the request line, read without consuming it.
bool peek_request_line(socket_t fd, int timeout_ms, std::string& method, std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[2048];
  while (std::chrono::steady_clock::now() < deadline) {
    if (!wait_for(fd, POLLIN, timeout_ms)) return false;
    const long n = sockets::receive(fd, buffer, sizeof(buffer), true);
    if (n <= 0) return false;
    const std::string_view text(buffer, static_cast<size_t>(n));
    if (text[0] < 'A' || text[0] > 'Z') return false;  // not HTTP (a TLS hello, say)
    const size_t end = text.find("\r\n");
    if (end != std::string_view::npos) {
      const std::string_view line = text.substr(0, end);
      const size_t first = line.find(' ');
      const size_t second = line.find(' ', first + 1);
      if (first == std::string_view::npos || second == std::string_view::npos) return false;
      method = std::string(line.substr(0, first));
      const std::string_view target = line.substr(first + 1, second - first - 1);
      path = std::string(target.substr(0, target.find('?')));
      return true;
    }
    if (static_cast<size_t>(n) == sizeof(buffer)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Half-closes, reads what the client still sends, then closes, so a reply is
// not lost to a reset caused by unread request bytes.
void close_gracefully(socket_t fd) {
  sockets::shutdown_send(fd);
  char sink[4096];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < deadline && wait_for(fd, POLLIN, 100)) {
    if (sockets::receive(fd, sink, sizeof(sink)) <= 0) break;
  }
  sockets::close(fd);
}

// The workers, which first close the waiting room so that no connection waits
// for a worker that is gone.
class WorkerPool final : public httplib::ThreadPool {
 public:
  WorkerPool(std::size_t threads, WaitingRoom& room) : ThreadPool(threads), room_(room) {}
  void shutdown() override {
    room_.close();
    ThreadPool::shutdown();
  }

 private:
  WaitingRoom& room_;
};

}  // namespace

ConnectionServer::ConnectionServer() {
  new_task_queue = [this]() -> httplib::TaskQueue* {
    auto* pool = new WorkerPool(CPPHTTPLIB_THREAD_POOL_COUNT, waiting_room_);
    waiting_room_.open([this, pool](socket_t fd) { pool->enqueue([this, fd] { serve(fd); }); }, kIdleTimeout);
    return pool;
  };
}

int ConnectionServer::bind_listening(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  // cpp-httplib listens with a backlog of 5; listening again widens it.
  if (bound > 0 && ::listen(svr_sock_, SOMAXCONN) != 0) return -1;
  return bound;
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
  if (!wait_for(sock, POLLIN, 0)) {
    waiting_room_.park(sock);
    return true;
  }
  return serve(sock);
}

bool ConnectionServer::serve(socket_t sock) {
  const int read_timeout_ms = static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
  const int write_timeout_ms = static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
  std::string method;
  std::string path;
  if (peek_request_line(sock, read_timeout_ms, method, path) && drops_connection && drops_connection(method, path)) {
    sockets::shutdown_both(sock);
    sockets::close(sock);
    return true;
  }
  SocketStream stream(sock, read_timeout_ms, write_timeout_ms);
  bool connection_closed = false;
  const bool ok = process_request(stream, true, connection_closed, [&](httplib::Request& request) {
    stream.get_remote_ip_and_port(request.remote_addr, request.remote_port);
    // Dropped here, or cpp-httplib would cut the refusal itself into the ranges.
    if (request.ranges.size() > kMaxRanges) {
      request.ranges.clear();
      request.set_header(kRangesRefused, "1");
    }
  });
  close_gracefully(sock);
  return ok;
}

}  // namespace wendloft::devserver
