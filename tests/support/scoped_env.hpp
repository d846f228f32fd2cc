#pragma once
// Sets or clears an environment variable for one test, restoring it afterwards.
#include <optional>
#include <string>

namespace wendloft::test {

// The variable's value as UTF-8, or nothing when it is not set.
std::optional<std::string> environment_value(const std::string& name);

class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace wendloft::test
