// What the child-process helper does alike on Linux and Windows.
#include "support/child_process.hpp"

namespace wendloft::test {

std::optional<std::string> BackgroundProgram::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
    if (!read_more(deadline)) return std::nullopt;
  }
}

}  // namespace wendloft::test
