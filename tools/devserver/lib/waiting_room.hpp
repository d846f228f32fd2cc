#pragma once
// Connections that have sent nothing yet wait here, off the worker threads: one
// thread polls them all, hands each on once its request starts and closes it
// when it stays idle past the time-out. So idle connections cannot hold up the
// requests of others.
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "devserver/lib/socket_calls.hpp"

namespace wendloft::devserver {

class WaitingRoom {
 public:
  // Called on the room's thread with a connection whose request has started; it
  // should only hand the connection on.
  using HandOn = std::function<void(socket_t fd)>;

  WaitingRoom();
  ~WaitingRoom();
  WaitingRoom(const WaitingRoom&) = delete;
  WaitingRoom& operator=(const WaitingRoom&) = delete;

  void open(HandOn hand_on, std::chrono::milliseconds idle_timeout);
  // Takes a connection; a closed room closes it at once.
  void park(socket_t fd);
  // Closes every waiting connection and stops the thread.
  void close();

 private:
  struct Waiting {
    socket_t fd;
    std::chrono::steady_clock::time_point deadline;
  };

  void run();
  void wake();

  std::mutex mutex_;
  bool open_ = false;
  std::vector<Waiting> arrivals_;
  HandOn hand_on_;
  std::chrono::milliseconds idle_timeout_{0};
  sockets::WakePair wake_;
  std::thread thread_;
};

}  // namespace wendloft::devserver
