// The server's socket calls on Winsock (started by cpp-httplib). Winsock has no
// socket pair: the wake pair is a loopback connection made to itself.
#include "devserver/lib/socket_calls.hpp"

#include <algorithm>
#include <climits>

namespace wendloft::devserver::sockets {
namespace {

int clamped(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

// A blocking send on Winsock hands over all it is given or fails once the send
// time-out passes, however much went out before. In pieces of this size the
// server's write time-out means "no progress for that long", as on Linux, so a
// large reply to a slow reader is not cut off while it still moves.
constexpr std::size_t kSendPiece = 64 * 1024;

void set_non_blocking(socket_t sock) {
  u_long on = 1;
  ::ioctlsocket(sock, FIONBIO, &on);
}

}  // namespace

int poll_all(pollfd* entries, std::size_t count, int timeout_ms) {
  return ::WSAPoll(entries, static_cast<ULONG>(count), timeout_ms);
}

long receive(socket_t sock, char* out, std::size_t size, bool peek) {
  return ::recv(sock, out, clamped(size), peek ? MSG_PEEK : 0);
}

long send(socket_t sock, const char* data, std::size_t size) {
  return ::send(sock, data, clamped(std::min(size, kSendPiece)), 0);
}

void shutdown_send(socket_t sock) { ::shutdown(sock, SD_SEND); }
void shutdown_both(socket_t sock) { ::shutdown(sock, SD_BOTH); }
void close(socket_t sock) { ::closesocket(sock); }

WakePair::WakePair() {
  const socket_t listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(listener, 1) == 0 &&
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    write_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (write_ != INVALID_SOCKET && ::connect(write_, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      read_ = ::accept(listener, nullptr, nullptr);
    }
  }
  ::closesocket(listener);
  if (read_ == INVALID_SOCKET) {
    if (write_ != INVALID_SOCKET) ::closesocket(write_);
    write_ = INVALID_SOCKET;
    return;
  }
  set_non_blocking(read_);
  set_non_blocking(write_);
}

}  // namespace wendloft::devserver::sockets
