#include "scripted_http_server.hpp"

#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace wendloft::test {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

void start_winsock() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
}

}  // namespace

std::string SeenRequest::header(std::string_view name) const {
  const std::string wanted = lower(name) + ":";
  for (const auto& line : header_lines) {
    if (lower(line).starts_with(wanted)) {
      std::string value = line.substr(wanted.size());
      value.erase(0, value.find_first_not_of(' '));
      return value;
    }
  }
  return {};
}

bool SeenRequest::has_header(std::string_view name) const {
  const std::string wanted = lower(name) + ":";
  return std::any_of(header_lines.begin(), header_lines.end(),
                     [&](const std::string& line) { return lower(line).starts_with(wanted); });
}

ScriptedReply ScriptedReply::status(int status, std::string body, std::vector<std::string> headers) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nConnection: close\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n";
  for (const auto& line : headers) bytes += line + "\r\n";
  bytes += "\r\n" + body;
  return ScriptedReply{std::move(bytes)};
}

ScriptedHttpServer::ScriptedHttpServer(const char* address) : address_(address) {
  start_winsock();
  const bool ipv6 = address_.find(':') != std::string::npos;
  listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_storage bound{};
  int size = 0;
  if (ipv6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(bound);
    in6.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, address, &in6.sin6_addr);
    size = sizeof in6;
  } else {
    auto& in4 = reinterpret_cast<sockaddr_in&>(bound);
    in4.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &in4.sin_addr);
    size = sizeof in4;
  }
  if (listener_ == INVALID_SOCKET || ::bind(listener_, reinterpret_cast<sockaddr*>(&bound), size) != 0 ||
      ::listen(listener_, SOMAXCONN) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &size) != 0)
    throw std::runtime_error("cannot listen on " + address_);
  port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (SOCKET client : clients_) ::shutdown(client, SD_BOTH);
  }
  stopped_.notify_all();
  ::closesocket(listener_);
  acceptor_.join();
  for (auto& thread : threads_) thread.join();
}

std::string ScriptedHttpServer::base_url() const {
  const bool ipv6 = address_.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + address_ + "]" : address_) + ":" + std::to_string(port_);
}

void ScriptedHttpServer::script(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  replies_.insert_or_assign(path, std::move(reply));
}

std::vector<SeenRequest> ScriptedHttpServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedHttpServer::accept_loop() {
  for (;;) {
    const SOCKET client = ::accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::closesocket(client);
      return;
    }
    clients_.push_back(client);
    threads_.emplace_back([this, client] { serve(client); });
  }
}

void ScriptedHttpServer::serve(SOCKET client) {
  answer(client);
  std::lock_guard lock(mutex_);
  clients_.erase(std::find(clients_.begin(), clients_.end(), client));
  ::closesocket(client);
}

void ScriptedHttpServer::answer(SOCKET client) {
  // A client that sends no request head in time (a TLS handshake, say) is dropped,
  // and so is one that stops reading a long reply: under Wine a shutdown does not
  // wake a send that waits for room, and the server's end would wait for it.
  const DWORD patience_ms = 2'000;
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience_ms), sizeof patience_ms);
  ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&patience_ms), sizeof patience_ms);
  std::string received;
  char buffer[16384];
  std::size_t head_end = std::string::npos;
  while ((head_end = received.find("\r\n\r\n")) == std::string::npos) {
    const int count = ::recv(client, buffer, sizeof buffer, 0);
    if (count <= 0) return;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  SeenRequest seen;
  std::size_t line_start = 0;
  for (bool first = true; line_start < head_end; first = false) {
    const std::size_t line_end = received.find("\r\n", line_start);
    const std::string line = received.substr(line_start, line_end - line_start);
    line_start = line_end + 2;
    if (first) {
      const auto space = line.find(' ');
      seen.method = line.substr(0, space);
      seen.target = line.substr(space + 1, line.rfind(' ') - space - 1);
    } else {
      seen.header_lines.push_back(line);
    }
  }
  const std::string length = seen.header("Content-Length");
  const std::size_t wanted = length.empty() ? 0 : std::stoul(length);
  seen.body = received.substr(head_end + 4);
  while (seen.body.size() < wanted) {
    const int count = ::recv(client, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    seen.body.append(buffer, static_cast<std::size_t>(count));
  }
  const std::string path = seen.target.substr(0, seen.target.find('?'));

  std::unique_lock lock(mutex_);
  requests_.push_back(seen);
  const auto found = replies_.find(path);
  const ScriptedReply reply = found != replies_.end() ? found->second : ScriptedReply::status(200, "{}");
  if (stopped_.wait_for(lock, reply.before, [&] { return stopping_; })) return;
  lock.unlock();
  for (std::size_t sent = 0; sent < reply.bytes.size();) {
    const int count = ::send(client, reply.bytes.data() + sent, static_cast<int>(reply.bytes.size() - sent), 0);
    if (count <= 0) break;
    sent += static_cast<std::size_t>(count);
  }
  lock.lock();
  stopped_.wait_for(lock, reply.hold_after, [&] { return stopping_; });
  ::shutdown(client, SD_SEND);
}

}  // namespace wendloft::test
