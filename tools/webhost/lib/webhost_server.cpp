#include "webhost/lib/webhost_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "webhost/lib/http_exchange.hpp"

namespace wendloft::webhost {

namespace {

// A client that sends nothing for this long is dropped.
constexpr timeval IDLE_LIMIT{10, 0};

bool send_all(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads until `done` says the bytes so far are enough; false on a closed or idle connection.
template <typename Done>
bool receive_until(int socket, std::string& bytes, std::size_t limit, Done done) {
  char buffer[16'384];
  while (!done(bytes)) {
    if (bytes.size() > limit) return false;
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

std::optional<std::size_t> content_length(const RequestHead& head) {
  const auto value = head.header("content-length");
  if (!value) return 0;
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
  if (error != std::errc() || end != value->data() + value->size() || value->empty()) return std::nullopt;
  return length;
}

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace

WebHostServer::WebHostServer(WebHostOptions options) : options_(std::move(options)) {}

WebHostServer::~WebHostServer() {
  if (listener_ >= 0) ::close(listener_);
}

std::expected<std::uint16_t, std::string> WebHostServer::start(std::uint16_t port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0)
    return std::unexpected(fmt::format("127.0.0.1:{}: {}", port, std::strerror(errno)));
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  std::thread([this] { accept_loop(); }).detach();
  return port_;
}

void WebHostServer::accept_loop() {
  while (true) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) continue;
      return;
    }
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &IDLE_LIMIT, sizeof IDLE_LIMIT);
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &IDLE_LIMIT, sizeof IDLE_LIMIT);
    std::thread([this, client] {
      serve_connection(client);
      ::close(client);
    }).detach();
  }
}

void WebHostServer::serve_connection(int socket) const {
  std::string bytes;
  const auto has_head = [](const std::string& so_far) { return so_far.find("\r\n\r\n") != std::string::npos; };
  if (!receive_until(socket, bytes, MAX_HEAD_BYTES, has_head)) return;
  const std::size_t head_end = bytes.find("\r\n\r\n");
  const std::optional<RequestHead> head = parse_request_head(std::string_view(bytes).substr(0, head_end));
  const auto reply = [&](const settings::WebResponse& response) {
    send_all(socket, format_reply(response, head && head->method == "HEAD"));
    if (head)
      options_.log(fmt::format("{} {} {}", log_text(head->method), log_text(path_of(head->target)), response.status));
  };
  if (!head) return reply(settings::build_web_response(400, "text/plain", "bad request"));
  if (auto refusal = refuse_foreign_request(*head, port_)) return reply(*refusal);
  const std::optional<std::size_t> length = content_length(*head);
  if (!length || head->header("transfer-encoding"))
    return reply(settings::build_web_response(400, "text/plain", "bad request"));
  if (*length > MAX_BODY_BYTES) return reply(settings::build_web_response(413, "text/plain", "too large"));
  std::string body = bytes.substr(head_end + 4);
  const std::size_t wanted = *length;
  if (!receive_until(socket, body, wanted, [wanted](const std::string& so_far) { return so_far.size() >= wanted; }))
    return;
  body.resize(wanted);
  settings::serve_settings_request({head->method, head->target, std::move(body)}, reply, options_.services);
}

}  // namespace wendloft::webhost
