#pragma once
// The few socket calls the server makes itself, on the sockets cpp-httplib hands
// it: POSIX sockets on Linux, Winsock on Windows, one meaning on both.
#include <httplib.h>  // socket_t and the system's socket declarations
#ifndef _WIN32
#include <poll.h>
#endif

#include <cstddef>
#include <string>

namespace wendloft::devserver::sockets {

// Waits up to `timeout_ms` (-1: no limit) for the entries' events; the number
// of entries with any, 0 on time-out, -1 on failure.
int poll_all(pollfd* entries, std::size_t count, int timeout_ms);

// True when `sock` has `events` (POLLIN, POLLOUT) within `timeout_ms`.
bool wait_for(socket_t sock, short events, int timeout_ms);

// At most `size` bytes: the count, 0 at the peer's end, -1 on failure.
// `peek` leaves them to be read again.
long receive(socket_t sock, char* out, std::size_t size, bool peek = false);
// Sends what it can of `data` (a vanished peer raises no signal); -1 on failure.
long send(socket_t sock, const char* data, std::size_t size);

void shutdown_send(socket_t sock);
void shutdown_both(socket_t sock);
void close(socket_t sock);

// The peer's (or own) address as text and port; unchanged when unknown.
void address_of(socket_t sock, bool peer, std::string& ip, int& port);

// A pair of connected sockets that wakes a poll from another thread: the read
// end turns readable after `wake`, until `drain`.
class WakePair {
 public:
  WakePair();
  ~WakePair();
  WakePair(const WakePair&) = delete;
  WakePair& operator=(const WakePair&) = delete;

  socket_t read_end() const { return read_; }
  void wake();
  void drain();

 private:
  socket_t read_ = INVALID_SOCKET;
  socket_t write_ = INVALID_SOCKET;
};

}  // namespace wendloft::devserver::sockets
