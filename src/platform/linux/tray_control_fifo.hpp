#pragma once
// The tray's control FIFO: one action a line, posted to the agent window as the
// message it stands for. Made 0600 in the private runtime folder; anything else
// found at its name is left alone and not used.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/tray.hpp"

namespace wendloft::platform::linux_tray {

class ControlFifo {
 public:
  ControlFifo(int fd, MessageWindow& window, const TrayMessages& messages);
  ~ControlFifo();
  ControlFifo(const ControlFifo&) = delete;
  ControlFifo& operator=(const ControlFifo&) = delete;

 private:
  static int on_readable(int fd, unsigned condition, void* data);
  void read_lines();

  int fd_;
  unsigned source_ = 0;
  MessageWindow& window_;
  TrayMessages messages_;
  std::string pending_;
};

// Watches "wendloft-tray-{session}" on the calling thread's GLib loop; none
// (after a log line) when it cannot be made or what is there is not ours.
std::unique_ptr<ControlFifo> open_control_fifo(MessageWindow& window, const TrayMessages& messages,
                                               std::uint32_t session, const std::function<void(std::string)>& log);

}  // namespace wendloft::platform::linux_tray
