#pragma once
// How the server program learns that it should stop: SIGINT or SIGTERM on
// Linux, a console control event (Ctrl+C, Ctrl+Break, closing) on Windows.

namespace wendloft::devserver {

// Takes the stop requests from now on; make one before any thread starts, so
// that no other thread takes them.
class StopRequest {
 public:
  StopRequest();
  // Returns once a stop has been asked for.
  void wait();
};

}  // namespace wendloft::devserver
