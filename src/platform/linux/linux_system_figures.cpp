#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/system_figures.hpp"

namespace wendloft::platform {
namespace {

std::uint64_t timeval_ticks(const timeval& value) {
  return static_cast<std::uint64_t>(value.tv_sec) * 10'000'000u + static_cast<std::uint64_t>(value.tv_usec) * 10u;
}

std::string first_word(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

class LinuxSystemFigures final : public SystemFigures {
 public:
  std::optional<ProcessTimes> process_times() override {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    return ProcessTimes{timeval_ticks(usage.ru_stime), timeval_ticks(usage.ru_utime)};
  }

  std::optional<std::uint64_t> working_set_bytes() override {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size_pages = 0;
    std::uint64_t resident_pages = 0;
    if (!(statm >> size_pages >> resident_pages)) return std::nullopt;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return std::nullopt;
    return resident_pages * static_cast<std::uint64_t>(page);
  }

  // Anonymous resident pages plus swapped-out ones, from /proc/self/status (kB).
  std::optional<std::uint64_t> private_bytes() override {
    std::ifstream status("/proc/self/status");
    std::string key;
    std::uint64_t total_kb = 0;
    int found = 0;
    for (std::uint64_t kb = 0; status >> key;) {
      if (key != "RssAnon:" && key != "VmSwap:") {
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        continue;
      }
      if (!(status >> kb)) return std::nullopt;
      total_kb += kb;
      ++found;
    }
    if (found == 0) return std::nullopt;
    return total_kb * 1024;
  }

  std::uint32_t processor_count() override {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<std::uint32_t>(count) : 0;
  }

  // Mains supplies tell whether the machine is on line power; without one, a
  // discharging battery means it is not. A low-power platform profile stands for
  // battery saver.
  std::optional<PowerStatus> power_status() override {
    std::error_code error;
    std::filesystem::directory_iterator entries("/sys/class/power_supply", error);
    if (error) return std::nullopt;
    bool mains_seen = false;
    bool mains_online = false;
    bool discharging = false;
    for (const auto& entry : entries) {
      const std::string type = first_word(entry.path() / "type");
      if (type == "Mains") {
        mains_seen = true;
        if (first_word(entry.path() / "online") == "1") mains_online = true;
      } else if (type == "Battery") {
        if (first_word(entry.path() / "status") == "Discharging") discharging = true;
      }
    }
    PowerStatus status;
    if (mains_online) status.ac_line_status = 1;
    else if (mains_seen || discharging) status.ac_line_status = 0;
    if (first_word("/sys/firmware/acpi/platform_profile") == "low-power") status.system_status_flag = 1;
    return status;
  }
};

}  // namespace

SystemFigures& system_figures() {
  static LinuxSystemFigures figures;
  return figures;
}

}  // namespace wendloft::platform
