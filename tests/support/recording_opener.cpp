#include "support/recording_opener.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace wendloft::test {

namespace {
std::string path_with(const std::filesystem::path& first) {
  const char* path = std::getenv("PATH");
  return first.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}
}  // namespace

RecordingOpener::RecordingOpener() : path_("PATH", path_with(folder_.path())) {
  const std::filesystem::path script = folder_ / "xdg-open";
  // Each start writes a file of its own, renamed into place when complete.
  write_file(script,
             "#!/bin/sh\n"
             "dir=$(dirname \"$0\")\n"
             "for arg in \"$@\"; do printf '%s\\n' \"$arg\"; done > \"$dir/part.$$\"\n"
             "mv \"$dir/part.$$\" \"$dir/call.$$\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::vector<std::vector<std::string>> RecordingOpener::calls() const {
  std::vector<std::vector<std::string>> calls;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    if (!entry.path().filename().string().starts_with("call.")) continue;
    std::ifstream in(entry.path());
    std::vector<std::string> arguments;
    for (std::string line; std::getline(in, line);) arguments.push_back(line);
    calls.push_back(std::move(arguments));
  }
  std::sort(calls.begin(), calls.end());
  return calls;
}

std::vector<std::vector<std::string>> RecordingOpener::wait_for_calls(std::size_t count,
                                                                      std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto recorded = calls();
  while (recorded.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    recorded = calls();
  }
  return recorded;
}

}  // namespace wendloft::test
