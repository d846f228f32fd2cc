// The server's socket calls on POSIX sockets; interrupted calls are retried.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "devserver/lib/socket_calls.hpp"

namespace wendloft::devserver::sockets {

int poll_all(pollfd* entries, std::size_t count, int timeout_ms) {
  int result;
  do {
    result = ::poll(entries, count, timeout_ms);
  } while (result < 0 && errno == EINTR);
  return result;
}

long receive(socket_t sock, char* out, std::size_t size, bool peek) {
  ssize_t n;
  do {
    n = ::recv(sock, out, size, peek ? MSG_PEEK : 0);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long send(socket_t sock, const char* data, std::size_t size) {
  ssize_t n;
  do {
    n = ::send(sock, data, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

void shutdown_send(socket_t sock) { ::shutdown(sock, SHUT_WR); }
void shutdown_both(socket_t sock) { ::shutdown(sock, SHUT_RDWR); }
void close(socket_t sock) { ::close(sock); }

WakePair::WakePair() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0) {
    read_ = ends[0];
    write_ = ends[1];
  }
}

}  // namespace wendloft::devserver::sockets
