#include "support/scoped_env.hpp"

#include <stdlib.h>

#ifdef _WIN32
#include "platform/windows/windows_text.hpp"
#endif

namespace wendloft::test {

namespace {
#ifdef _WIN32
// The values are UTF-8; _wputenv_s changes the runtime's copy and the process's block.
std::optional<std::string> current(const std::string& name) {
  const wchar_t* value = ::_wgetenv(platform::win32::to_wide(name).c_str());
  if (value == nullptr) return std::nullopt;
  return platform::win32::to_utf8(value);
}
void apply(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable: Windows has no empty ones.
  ::_wputenv_s(platform::win32::to_wide(name).c_str(), value ? platform::win32::to_wide(*value).c_str() : L"");
}
#else
std::optional<std::string> current(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}
void apply(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}
#endif
}  // namespace

std::optional<std::string> environment_value(const std::string& name) { return current(name); }

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  previous_ = current(name_);
  apply(name_, value);
}

ScopedEnv::~ScopedEnv() { apply(name_, previous_); }

}  // namespace wendloft::test
