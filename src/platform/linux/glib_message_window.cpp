// The message window on a GLib main loop: posts go into a locked queue and wake
// the loop through an eventfd (many posts fold into one wake), timers are GLib
// timeouts by id, stop signals arrive through a signalfd. Everything is
// dispatched on the thread that made the window.
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/message_window.hpp"

namespace wendloft::platform {

namespace {

class GlibMessageWindow final : public MessageWindow {
 public:
  explicit GlibMessageWindow(WindowProcedure procedure)
      : procedure_(std::move(procedure)), loop_(g_main_loop_new(nullptr, FALSE)),
        wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_fd_ >= 0) wake_source_ = g_unix_fd_add(wake_fd_, G_IO_IN, on_wake, this);
  }

  ~GlibMessageWindow() override {
    for (const auto& [id, source] : timers_) g_source_remove(source);
    if (wake_source_ != 0) g_source_remove(wake_source_);
    if (signal_source_ != 0) g_source_remove(signal_source_);
    if (wake_fd_ >= 0) ::close(wake_fd_);
    if (signal_fd_ >= 0) ::close(signal_fd_);
    g_main_loop_unref(loop_);
  }
  GlibMessageWindow(const GlibMessageWindow&) = delete;
  GlibMessageWindow& operator=(const GlibMessageWindow&) = delete;

  bool post(const WindowMessage& message) override {
    {
      std::lock_guard lock(queue_mutex_);
      if (destroyed_ || wake_fd_ < 0) return false;
      queue_.push_back(message);
    }
    const std::uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
    return true;
  }

  void set_timer(std::uint32_t id, std::chrono::milliseconds period) override {
    kill_timer(id);
    if (is_destroyed()) return;
    auto* tick = new TimerTick{this, id};
    timers_[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(period.count()), on_timer, tick,
                                     [](gpointer data) { delete static_cast<TimerTick*>(data); });
  }

  void kill_timer(std::uint32_t id) override {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return;
    g_source_remove(found->second);
    timers_.erase(found);
  }

  void destroy() override {
    {
      std::lock_guard lock(queue_mutex_);
      if (destroyed_) return;
      destroyed_ = true;
      queue_.clear();
    }
    for (const auto& [id, source] : timers_) g_source_remove(source);
    timers_.clear();
    procedure_({WM_DESTROY, 0, 0});
  }

  void post_quit() override {
    quit_ = true;
    g_main_loop_quit(loop_);
  }

  // Each post_quit ends one run, also one posted before it began.
  void run() override {
    if (!quit_) g_main_loop_run(loop_);
    quit_ = false;
  }

  bool watch_stop_signals(std::function<void(std::string_view)> handler) override {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal_fd_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signal_fd_ < 0) return false;
    stop_handler_ = std::move(handler);
    signal_source_ = g_unix_fd_add(signal_fd_, G_IO_IN, on_signal, this);
    return true;
  }

 private:
  struct TimerTick {
    GlibMessageWindow* window;
    std::uint32_t id;
  };

  bool is_destroyed() {
    std::lock_guard lock(queue_mutex_);
    return destroyed_;
  }

  static gboolean on_wake(gint fd, GIOCondition, gpointer data) {
    std::uint64_t count = 0;
    (void)!::read(fd, &count, sizeof count);
    static_cast<GlibMessageWindow*>(data)->drain();
    return G_SOURCE_CONTINUE;
  }

  // One message at a time, so that a message posted while one is handled
  // still comes after those queued before it.
  void drain() {
    while (!quit_) {
      WindowMessage message;
      {
        std::lock_guard lock(queue_mutex_);
        if (queue_.empty()) return;
        message = queue_.front();
        queue_.pop_front();
      }
      procedure_(message);
    }
  }

  static gboolean on_timer(gpointer data) {
    const auto* tick = static_cast<TimerTick*>(data);
    tick->window->procedure_({WM_TIMER, tick->id, 0});
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_signal(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<GlibMessageWindow*>(data);
    signalfd_siginfo info{};
    while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      const std::string_view name = info.ssi_signo == SIGINT ? "INT" : info.ssi_signo == SIGHUP ? "HUP" : "TERM";
      self->stop_handler_(name);
    }
    return G_SOURCE_CONTINUE;
  }

  WindowProcedure procedure_;
  GMainLoop* loop_;
  int wake_fd_ = -1;
  guint wake_source_ = 0;
  int signal_fd_ = -1;
  guint signal_source_ = 0;
  std::function<void(std::string_view)> stop_handler_;
  std::map<std::uint32_t, guint> timers_;
  bool quit_ = false;

  std::mutex queue_mutex_;
  std::deque<WindowMessage> queue_;
  bool destroyed_ = false;
};

}  // namespace

std::unique_ptr<MessageWindow> create_message_window(WindowProcedure procedure) {
  return std::make_unique<GlibMessageWindow>(std::move(procedure));
}

std::uint32_t register_window_message(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::uint32_t, std::less<>> ids;
  std::lock_guard lock(mutex);
  const auto found = ids.find(name);
  if (found != ids.end()) return found->second;
  const auto id = static_cast<std::uint32_t>(0xC000 + ids.size());
  ids.emplace(std::string(name), id);
  return id;
}

}  // namespace wendloft::platform
