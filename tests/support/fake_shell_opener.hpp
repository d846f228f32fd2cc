#pragma once
// Records what would have been opened in the user's browser or file manager.
#include <mutex>
#include <string>
#include <vector>

#include "platform/shell.hpp"

namespace wendloft::test {

class FakeShellOpener final : public platform::ShellOpener {
 public:
  void open(const std::string& target) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(target);
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

}  // namespace wendloft::test
