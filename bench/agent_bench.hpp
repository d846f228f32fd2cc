#pragma once
// Shared by the benchmarks that run the real agent: its folders under a private
// home, and what /proc tells of the running process (CPU time, resident memory).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::bench {

// The agent's folders in a temporary home, named by the environment for the
// agent this process starts: LOCALAPPDATA, a private XDG_RUNTIME_DIR,
// XDG_CONFIG_HOME and XDG_DATA_HOME.
struct AgentHome {
  AgentHome() {
    std::filesystem::create_directories(root / "run");
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(data_folder());
  }
  std::filesystem::path data_folder() const { return root / "local" / "Wendloft"; }

  test::TempFolder root;
  test::ScopedEnv local{"LOCALAPPDATA", (root / "local").string()};
  test::ScopedEnv runtime{"XDG_RUNTIME_DIR", (root / "run").string()};
  test::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").string()};
  test::ScopedEnv data{"XDG_DATA_HOME", (root / "data").string()};
};

// User and system CPU time of the process and its ended threads, in seconds.
inline double process_cpu_seconds(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i)
    if (i >= 14) ticks += std::stoll(field);  // utime, stime
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Nanoseconds on a CPU of the process's live threads (finer than the clock
// ticks of /proc/PID/stat; a thread that ended no longer counts).
inline long long live_threads_cpu_ns(int pid) {
  long long total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream file(task.path() / "schedstat");
    long long ns = 0;
    if (file >> ns) total += ns;
  }
  return total;
}

// VmRSS in kB; -1 when the process is gone.
inline long long resident_kb(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(file, line);)
    if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6));
  return -1;
}

}  // namespace wendloft::bench
