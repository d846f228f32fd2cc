#pragma once
// Shared by the benchmarks that run the real agent: its folders under a private
// home, and the figures of the running process (CPU time, memory), from /proc on
// Linux and through the Windows API for the child process on Windows.
#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

#ifdef _WIN32
#include "platform/windows/windows_handle.hpp"
#include "platform/windows/windows_process_figures.hpp"
#include "windows/under_wine.hpp"
#endif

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

// The name of the memory a process holds in RAM, as each system calls it.
#ifdef _WIN32
inline constexpr const char* kResidentMemory = "working set";
#else
inline constexpr const char* kResidentMemory = "resident memory";
#endif

// What the figures are of, where that differs from a real screen: under Wine its
// DXGI gives no desktop duplication, so every capture fails and the agent ticks
// without frames. Empty elsewhere.
inline const char* capture_note() {
#ifdef _WIN32
  if (test::under_wine()) return " (under Wine: no desktop duplication, so the agent ticks without frames)";
#endif
  return "";
}

#ifdef _WIN32

// The figures of a running process by its id, through its handle.
class ProcessFigures {
 public:
  explicit ProcessFigures(int pid)
      : pid_(static_cast<DWORD>(pid)),
        process_(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(pid))) {}

  // User and kernel time of all its threads, ended ones too, in seconds.
  double cpu_seconds() const { return static_cast<double>(cpu_ns()) / 1e9; }
  // The same in nanoseconds (the system adds it up per clock tick).
  long long cpu_ns() const {
    const auto times = platform::win32::process_times_of(process_.get());
    return times ? static_cast<long long>(times->kernel_ticks + times->user_ticks) * 100 : 0;
  }
  // The working set in kB; -1 when it cannot be read.
  long long resident_kb() const {
    const auto memory = memory_now();
    return memory ? static_cast<long long>(memory->working_set_bytes / 1024) : -1;
  }
  // Its private usage in kB (Wine keeps it at 0); -1 when it cannot be read.
  long long private_kb() const {
    const auto memory = memory_now();
    return memory ? static_cast<long long>(memory->private_bytes / 1024) : -1;
  }
  // The handles it holds open; -1 when unknown.
  long long handle_count() const {
    DWORD count = 0;
    return ::GetProcessHandleCount(process_.get(), &count) ? count : -1;
  }
  // Its threads, from a snapshot of the processes; -1 when it is not among them.
  long long thread_count() const {
    const platform::win32::Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!snapshot.open() || !::Process32FirstW(snapshot.get(), &entry)) return -1;
    do {
      if (entry.th32ProcessID == pid_) return entry.cntThreads;
    } while (::Process32NextW(snapshot.get(), &entry));
    return -1;
  }

  // The figures Windows adds to the working set, taken now.
  struct Counts {
    long long private_kb, handles, threads;
  };
  Counts counts() const { return {private_kb(), handle_count(), thread_count()}; }

 private:
  std::optional<platform::win32::ProcessMemory> memory_now() const {
    return platform::win32::process_memory_of(process_.get());
  }

  DWORD pid_;
  platform::win32::Handle process_;
};

inline void print_counts(const char* when, const ProcessFigures::Counts& counts) {
  std::printf("private bytes %s: %.1f MB, handles %lld, threads %lld%s\n", when,
              static_cast<double>(counts.private_kb) / 1024.0, counts.handles, counts.threads,
              test::under_wine() ? " (Wine counts no private bytes and no handles)" : "");
}

#else

// The figures of a running process by its id, from /proc.
class ProcessFigures {
 public:
  explicit ProcessFigures(int pid) : proc_("/proc/" + std::to_string(pid)) {}

  // User and system CPU time of the process and its ended threads, in seconds.
  double cpu_seconds() const {
    std::ifstream file(proc_ / "stat");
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
  long long cpu_ns() const {
    long long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc_ / "task", error)) {
      std::ifstream file(task.path() / "schedstat");
      long long ns = 0;
      if (file >> ns) total += ns;
    }
    return total;
  }

  // VmRSS in kB; -1 when the process is gone.
  long long resident_kb() const {
    std::ifstream file(proc_ / "status");
    for (std::string line; std::getline(file, line);)
      if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6));
    return -1;
  }

 private:
  std::filesystem::path proc_;
};

#endif

}  // namespace wendloft::bench
