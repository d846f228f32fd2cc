// The agent's cost while nothing changes on the screen: the real program,
// signed in to the local server, scanning a static screen every 5 s with no image
// model installed. After a minute's warm-up it prints the CPU share of one core
// over the next five minutes and the resident memory (on Windows the working set,
// and its private bytes, handles and threads). On Linux the screen is a private
// Xvfb; on Windows the agent looks at the desktop it is given.
// With --signed-out the agent runs without an account: it only pauses, and its
// window loop and tray idle (the settings window it opens is stopped at the end).
// Usage: bench_agent_idle [--warmup SECONDS] [--measure SECONDS] [--signed-out]
#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "agent_bench.hpp"
#include "core/state/state.hpp"
#include "core/token/device_token.hpp"
#include "devserver/lib/dev_server.hpp"
#include "platform/data_protection.hpp"
#include "support/child_process.hpp"
#include "support/local_server.hpp"
#ifndef _WIN32
#include "support/x11_screen.hpp"
#endif

namespace fs = std::filesystem;
using namespace wendloft;

int main(int argc, char** argv) {
  int warmup_s = 60;
  int measure_s = 300;
  bool signed_out = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--signed-out") signed_out = true;
    if (i + 1 >= argc) continue;
    if (std::string_view(argv[i]) == "--warmup") warmup_s = std::stoi(argv[i + 1]);
    if (std::string_view(argv[i]) == "--measure") measure_s = std::stoi(argv[i + 1]);
  }
  test::become_subreaper();  // the settings window a signed-out agent opens comes back to us

  bench::AgentHome agent_home;
  const fs::path& home = agent_home.root.path();
#ifndef _WIN32
  test::X11Screen screen("1920x1080x24");
  screen.fill(0, 0, 1920, 1080, 0x2d4f6c);
  screen.fill(300, 200, 900, 600, 0xf0f0f0);
#endif

  devserver::DevServer server(devserver::ServerOptions{home / "server", "local", {}});
  if (auto port = server.start(); !port) {
    std::fprintf(stderr, "bench_agent_idle: local server: %s\n", port.error().c_str());
    return 1;
  }
  const std::string token =
      signed_out ? "" : test::register_device_account(*test::open_test_transport(), server.base_url(), "bench");
  State state;
  state.server = ServerConfig{ServerMode::selfHosted, server.base_url()};
  state.onboarding_complete = true;
  if (!signed_out) save_state(state);
  if (!signed_out && (token.empty() || !store_device_token(platform::system_data_protection(), token))) {
    std::fprintf(stderr, "bench_agent_idle: no signed-in account\n");
    return 1;
  }

  const std::vector<int> ours = test::child_process_ids();  // the screen's server (Linux)
  test::BackgroundProgram agent({std::string(WENDLOFT_BIN_DIR) + "/wendloft"});
  const bench::ProcessFigures figures(agent.pid());
  std::printf("agent pid=%d (%s): %d s warm-up, then %d s measured (5 s scan interval, static screen, no model)%s\n",
              agent.pid(), signed_out ? "signed out" : "signed in", warmup_s, measure_s, bench::capture_note());
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(warmup_s));
  const double cpu_before = figures.cpu_seconds();
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(measure_s));
  const double cpu_seconds = figures.cpu_seconds() - cpu_before;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (const auto status = agent.wait_for(std::chrono::milliseconds(0))) {
    std::fprintf(stderr, "bench_agent_idle: the agent ended during the run (exit code %d)\n", test::exit_code(status));
    return 1;
  }
  std::printf("cpu: %.3f %% of one core (%.2f s in %.0f s; goal <= 0.3 %%)\n", 100.0 * cpu_seconds / seconds,
              cpu_seconds, seconds);
  std::printf("%s: %.1f MB (goal <= 40 MB)\n", bench::kResidentMemory,
              static_cast<double>(figures.resident_kb()) / 1024.0);
#ifdef _WIN32
  bench::print_counts("at the end", figures.counts());
  agent.kill();  // its figures are taken
#else
  agent.stop(SIGTERM);
#endif
  test::stop_children_except(ours);  // whatever the agent started (the settings window)
  return 0;
}
