#pragma once
// The desktop's "open" verb: hands a link or a folder to the user's default
// application, without waiting for it. Which texts may be opened is decided by
// the caller; a backend only opens what it is given.
#include <memory>
#include <string>

namespace wendloft::platform {

class ShellOpener {
 public:
  virtual ~ShellOpener() = default;
  // Starts the opener on `target` (an address or a folder path); the outcome is not reported.
  virtual void open(const std::string& target) = 0;
};

// Linux: "xdg-open" from PATH with the target as its one argument (never a
// shell), the child reaped when it ends.
std::unique_ptr<ShellOpener> open_shell_opener();

}  // namespace wendloft::platform
