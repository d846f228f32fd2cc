#pragma once
// The agent's hidden message window and its thread's loop (a window procedure
// with PostMessageW, SetTimer, DestroyWindow and PostQuitMessage). Windows'
// message names and numbers are kept, so the procedure reads like its twin.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace wendloft::platform {

inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_QUERYENDSESSION = 0x0011;
inline constexpr std::uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_POWERBROADCAST = 0x0218;
inline constexpr std::uint32_t WM_WTSSESSION_CHANGE = 0x02B1;
inline constexpr std::uint32_t WM_USER = 0x0400;
inline constexpr std::uint32_t WM_APP = 0x8000;

struct WindowMessage {
  std::uint32_t message = WM_NULL;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

// Answers one message on the window thread.
using WindowProcedure = std::function<std::intptr_t(const WindowMessage&)>;

class MessageWindow {
 public:
  virtual ~MessageWindow() = default;
  // Any thread: queues the message and returns at once; false once the window
  // is destroyed. Messages arrive in the order they were posted.
  virtual bool post(const WindowMessage& message) = 0;
  // Window thread: WM_TIMER with `id` as wParam every `period` until killed;
  // setting an id again restarts it.
  virtual void set_timer(std::uint32_t id, std::chrono::milliseconds period) = 0;
  virtual void kill_timer(std::uint32_t id) = 0;
  // Window thread: delivers WM_DESTROY now; afterwards posts fail and timers stop.
  virtual void destroy() = 0;
  // Window thread: run() returns once the current message is handled (or at
  // once, when it is not running yet).
  virtual void post_quit() = 0;
  // Dispatches messages until post_quit.
  virtual void run() = 0;
  // The session's request to stop (SIGTERM, SIGINT, SIGHUP, which must be
  // blocked in every thread) calls `handler` with "TERM", "INT" or "HUP" on the
  // window thread. False when it cannot be watched.
  virtual bool watch_stop_signals(std::function<void(std::string_view)> handler) = 0;
};

// The window on this thread's loop (on Linux the GLib main context of the
// calling thread, which the desktop-service backends share).
std::unique_ptr<MessageWindow> create_message_window(WindowProcedure procedure);

// RegisterWindowMessageW: the same id for the same name in this process, from 0xC000.
std::uint32_t register_window_message(std::string_view name);

}  // namespace wendloft::platform
