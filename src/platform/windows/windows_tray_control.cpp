#include "platform/windows/windows_tray_control.hpp"

#include <array>
#include <chrono>

namespace wendloft::platform::win32 {

namespace {

constexpr std::size_t LINE_LIMIT = 256;            // a longer line is nothing the tray knows
constexpr std::size_t MESSAGE_LIMIT = 64 * 1024;  // a script of actions, not a stream
constexpr std::chrono::milliseconds IDLE_LIMIT{5'000};

}  // namespace

TrayControl::TrayControl(std::unique_ptr<PipeListener> listener, MessageWindow& window, const TrayMessages& messages)
    : listener_(std::move(listener)), window_(window), messages_(messages), thread_([this] { serve(); }) {}

TrayControl::~TrayControl() {
  listener_->close();
  thread_.join();
}

void TrayControl::serve() {
  LocalPipes& pipes = system_local_pipes();
  const std::string own = pipes.process_user_sid();
  const std::string system = pipes.system_user_sid();
  for (;;) {
    auto connection = listener_->accept(IDLE_LIMIT);
    if (!connection) return;  // closed
    const std::string peer = (*connection)->peer_user_sid();
    if (peer.empty() || (peer != own && peer != system)) continue;
    std::string line;
    std::size_t total = 0;
    std::array<char, 4096> piece;
    for (;;) {
      auto count = (*connection)->read(piece);
      if (!count || *count == 0) break;
      total += *count;
      for (const char byte : std::string_view(piece.data(), *count)) {
        if (byte != '\n') {
          if (line.size() <= LINE_LIMIT) line.push_back(byte);
          continue;
        }
        if (auto message = tray_control_message(line, messages_)) window_.post(*message);
        line.clear();
      }
      if (total > MESSAGE_LIMIT) break;
    }
  }
}

std::unique_ptr<TrayControl> open_tray_control(MessageWindow& window, const TrayMessages& messages,
                                               std::uint32_t session, const std::function<void(std::string)>& log) {
  auto listener = system_local_pipes().create("wendloft-tray-" + std::to_string(session));
  if (!listener) {
    log("tray-control-unavailable reason=" + listener.error().detail);
    return nullptr;
  }
  return std::make_unique<TrayControl>(std::move(*listener), window, messages);
}

}  // namespace wendloft::platform::win32
