#pragma once
// A recording "xdg-open" put first on PATH: every start writes its arguments,
// one per line, to a file of its own, so tests open nothing real.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"

namespace wendloft::test {

class RecordingOpener {
 public:
  RecordingOpener();

  // The calls so far, each as its argument list, sorted (starts may overlap).
  std::vector<std::vector<std::string>> calls() const;
  // Waits up to `limit` until at least `count` calls were recorded.
  std::vector<std::vector<std::string>> wait_for_calls(std::size_t count,
                                                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TempFolder folder_;
  ScopedEnv path_;
};

}  // namespace wendloft::test
