#include "support/agent_process_fixture.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <gtest/gtest.h>

#include <iostream>
#include <thread>
#include <vector>

namespace wendloft::test {

namespace fs = std::filesystem;

int stop_agent(BackgroundProgram& agent, StopSignal signal) {
#ifdef _WIN32
  // The console event the agent's console handler hands to its window thread.
  // Wine raises none, so the test takes that step itself.
  const DWORD event = signal == StopSignal::interrupt ? CTRL_C_EVENT
                      : signal == StopSignal::hang_up ? CTRL_CLOSE_EVENT
                                                      : CTRL_SHUTDOWN_EVENT;
  if (!post_stop_signal(agent.pid(), event)) return -1;
  return exit_code(agent.wait_for(PROGRAM_END_LIMIT));
#else
  const int number = signal == StopSignal::interrupt ? SIGINT : signal == StopSignal::hang_up ? SIGHUP : SIGTERM;
  return exit_code(agent.stop(number));
#endif
}

AgentProcessFixture::AgentProcessFixture() {
  fs::create_directories(data());
#ifndef _WIN32
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);
  screen.fill(0, 0, 1280, 720, 0x336699);
#endif
}

AgentProcessFixture::~AgentProcessFixture() {
  if (HasFailure()) std::cerr << "agent log:\n" << log();
}

std::string AgentProcessFixture::log() const {
  std::error_code error;
  return fs::exists(data() / "wendloft.log", error) ? read_file(data() / "wendloft.log") : "";
}

int AgentProcessFixture::count(const std::string& text) const {
  const std::string all = log();
  int found = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
  return found;
}

bool AgentProcessFixture::wait_for(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (log().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::unique_ptr<BackgroundProgram> AgentProcessFixture::start() {
  return std::make_unique<BackgroundProgram>(std::vector<std::string>{agent_program()});
}

}  // namespace wendloft::test
