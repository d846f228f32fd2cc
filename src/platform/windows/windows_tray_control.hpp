#pragma once
// The tray's control pipe "wendloft-tray-{session}": each line a client sends
// is posted to the agent window as the message it stands for (see
// tray_control_message). Private to the user like the agent's pipe; clients of
// other users are closed unread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/local_pipe.hpp"
#include "platform/tray.hpp"

namespace wendloft::platform::win32 {

class TrayControl {
 public:
  TrayControl(std::unique_ptr<PipeListener> listener, MessageWindow& window, const TrayMessages& messages);
  // Stops listening and waits for the listening thread.
  ~TrayControl();
  TrayControl(const TrayControl&) = delete;
  TrayControl& operator=(const TrayControl&) = delete;

 private:
  void serve();

  std::unique_ptr<PipeListener> listener_;
  MessageWindow& window_;
  TrayMessages messages_;
  std::thread thread_;
};

// None (after a log line) when the pipe cannot be made or another process holds its name.
std::unique_ptr<TrayControl> open_tray_control(MessageWindow& window, const TrayMessages& messages,
                                               std::uint32_t session, const std::function<void(std::string)>& log);

}  // namespace wendloft::platform::win32
