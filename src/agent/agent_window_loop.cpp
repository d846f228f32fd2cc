#include "agent/agent_window_loop.hpp"

#include <thread>

#include "agent/agent_window_proc.hpp"
#include "agent/process_roles.hpp"
#include "core/log/log.hpp"
#include "platform/local_pipe.hpp"
#include "platform/process_spawn.hpp"
#include "platform/session_events.hpp"

namespace wendloft {

namespace {

// The agent window as the worker threads post to it.
class WindowPoster final : public AgentWindow {
 public:
  explicit WindowPoster(platform::MessageWindow& window) : window_(window) {}
  bool post(AgentMessage message, std::uintptr_t wparam) override {
    return window_.post({static_cast<std::uint32_t>(message), wparam, 0});
  }

 private:
  platform::MessageWindow& window_;
};

std::expected<void, std::string> start_settings(bool reports) {
  const std::string program = exe_path_text();
  if (program.empty()) return std::unexpected(std::string("the program's path is unknown"));
  std::vector<std::string> argv{program, "--settings"};
  if (reports) argv.emplace_back("--reports");
  return platform::spawn_detached(argv);
}

class SystemWindowHost final : public AgentWindowHost {
 public:
  platform::MessageWindow& window() override { return *window_; }
  platform::Tray& tray() override { return *tray_; }
  void open_settings_window() override { wendloft::open_settings_window(); }
  std::expected<void, std::string> start_reports_window() override { return start_settings(true); }
  bool start_quit_thread() override {
    try {
      std::thread(quit_thread).detach();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  std::unique_ptr<platform::MessageWindow> window_;
  std::unique_ptr<platform::Tray> tray_;
  std::unique_ptr<platform::SessionEvents> session_events_;
};

}  // namespace

void open_settings_window() {
  if (auto started = start_settings(false); !started)
    log_line_owned("settings-spawn-failed " + log_text(started.error()));
}

void run_agent_window(AgentContext& agent, std::function<void(std::string_view)> on_stop) {
  const std::uint32_t taskbar_created = platform::register_window_message("TaskbarCreated");
  // The window, its tray and procedure live as long as the process: workers may
  // post to it until the process ends.
  auto& host = *new SystemWindowHost();
  auto& proc = *new AgentWindowProc(host, taskbar_created);
  host.window_ = platform::create_message_window([&proc](const platform::WindowMessage& message) { return proc(message); });
  host.window_->watch_stop_signals(std::move(on_stop));
  host.tray_ = platform::open_tray(*host.window_, {static_cast<std::uint32_t>(AgentMessage::tray_callback),
                                                   WM_QUESTION_ANSWER, taskbar_created},
                                   platform::system_local_pipes().session_id(),
                                   [](std::string line) { log_line_owned(std::move(line)); });
  agent.hwnd.store(new WindowPoster(*host.window_), std::memory_order_release);
  host.session_events_ = platform::register_session_events(*host.window_);
  proc.start(agent);
  host.window_->run();
}

}  // namespace wendloft
