#include "support/raw_http.hpp"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace wendloft::test {

namespace {

// The few calls that differ: Winsock wants starting once, takes its receive
// limit in milliseconds, and closes a socket with its own call.
#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
Socket open_socket() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return kNoSocket;
  const Socket socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const DWORD limit_ms = 5000;
  if (socket != kNoSocket)
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit_ms), sizeof limit_ms);
  return socket;
}
bool send_all(Socket socket, std::string_view bytes) {
  return ::send(socket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
}
void close_socket(Socket socket) { ::closesocket(socket); }
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
Socket open_socket() {
  const Socket socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const timeval limit{5, 0};
  if (socket != kNoSocket) ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return socket;
}
bool send_all(Socket socket, std::string_view bytes) {
  return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}
void close_socket(Socket socket) { ::close(socket); }
#endif

}  // namespace

std::optional<RawReply> raw_http(std::uint16_t port, std::string_view request) {
  const Socket socket = open_socket();
  if (socket == kNoSocket) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && send_all(socket, request)) {
    char buffer[16'384];
    for (int got; (got = static_cast<int>(::recv(socket, buffer, sizeof buffer, 0))) > 0;)
      reply.append(buffer, static_cast<std::size_t>(got));
  }
  close_socket(socket);
  const std::size_t head_end = reply.find("\r\n\r\n");
  if (head_end == std::string::npos || !reply.starts_with("HTTP/1.1 ")) return std::nullopt;
  RawReply parsed;
  parsed.status = std::stoi(reply.substr(9, 3));
  parsed.head = reply.substr(0, head_end);
  parsed.body = reply.substr(head_end + 4);
  return parsed;
}

std::string http_request_text(std::string_view method, std::string_view target, std::uint16_t port,
                              std::string_view extra, std::string_view body) {
  std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                     std::to_string(port) + "\r\n" + std::string(extra);
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + std::string(body);
}

}  // namespace wendloft::test
