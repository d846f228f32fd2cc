#pragma once
// A private Xvfb server for one test (its own display number), stopped by its
// process id when the test ends.
#include <sys/types.h>

#include <string>
#include <vector>

namespace wendloft::test {

class XvfbServer {
 public:
  // Starts Xvfb with one screen of `screen` (e.g. "1920x1080x24") and `extra`
  // arguments (e.g. "-extension", "DAMAGE"); throws when it does not come up.
  explicit XvfbServer(std::string screen = "1920x1080x24", std::vector<std::string> extra = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& display_name() const { return display_name_; }

 private:
  pid_t pid_ = -1;
  std::string display_name_;
};

}  // namespace wendloft::test
