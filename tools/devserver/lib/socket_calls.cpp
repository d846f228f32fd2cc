// The socket calls both systems spell alike.
#include "devserver/lib/socket_calls.hpp"

namespace wendloft::devserver::sockets {

bool wait_for(socket_t sock, short events, int timeout_ms) {
  pollfd entry{};
  entry.fd = sock;
  entry.events = events;
  return poll_all(&entry, 1, timeout_ms) > 0;
}

void address_of(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  const int result = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                          : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  if (result != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

WakePair::~WakePair() {
  if (read_ != INVALID_SOCKET) close(read_);
  if (write_ != INVALID_SOCKET) close(write_);
}

void WakePair::wake() {
  const char one = 1;
  send(write_, &one, 1);  // a full pair is awake already
}

void WakePair::drain() {
  char sink[64];
  while (receive(read_, sink, sizeof(sink)) > 0) {
  }
}

}  // namespace wendloft::devserver::sockets
