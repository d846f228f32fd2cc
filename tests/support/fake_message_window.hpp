#pragma once
// A message window for tests: posts, timers and quits are recorded; destroy
// delivers WM_DESTROY to the procedure the test gives it, as the real one does.
#include <chrono>
#include <map>
#include <vector>

#include "platform/message_window.hpp"

namespace wendloft::test {

class FakeMessageWindow final : public platform::MessageWindow {
 public:
  bool post(const platform::WindowMessage& message) override {
    if (destroyed) return false;
    posts.push_back(message);
    return true;
  }
  void set_timer(std::uint32_t id, std::chrono::milliseconds period) override { timers[id] = period; }
  void kill_timer(std::uint32_t id) override { timers.erase(id); }
  void destroy() override {
    if (destroyed) return;
    destroyed = true;
    timers.clear();
    if (procedure) procedure({platform::WM_DESTROY, 0, 0});
  }
  void post_quit() override { quit = true; }
  void run() override {}
  bool watch_stop_signals(std::function<void(std::string_view)>) override { return true; }

  // Hands every post made so far to the procedure, in order, as the loop would.
  void dispatch_posts() {
    while (!posts.empty() && !destroyed) {
      const platform::WindowMessage message = posts.front();
      posts.erase(posts.begin());
      procedure(message);
    }
  }

  platform::WindowProcedure procedure;
  std::vector<platform::WindowMessage> posts;
  std::map<std::uint32_t, std::chrono::milliseconds> timers;
  bool destroyed = false;
  bool quit = false;
};

}  // namespace wendloft::test
