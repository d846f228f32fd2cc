#include "support/agent_registry_entries_windows.hpp"

#include <windows.h>

#include "agent/agent_startup.hpp"
#include "platform/user_registry.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::test {

namespace {

const std::string kRun(RUN_KEY);
const std::string kScheme(SCHEME_KEY);
const std::string kIcon = kScheme + "\\DefaultIcon";
const std::string kCommand = kScheme + "\\shell\\open\\command";

std::optional<std::string> read_string(const std::string& key, std::optional<std::string> name) {
  const std::wstring wide_key = platform::win32::to_wide(key);
  const std::wstring wide_name = name ? platform::win32::to_wide(*name) : std::wstring();
  const wchar_t* value = name ? wide_name.c_str() : nullptr;
  DWORD bytes = 0;
  if (::RegGetValueW(HKEY_CURRENT_USER, wide_key.c_str(), value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (::RegGetValueW(HKEY_CURRENT_USER, wide_key.c_str(), value, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  text.resize(bytes / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return platform::win32::to_utf8(text);
}

// Writes `data`, or deletes the value when it had none (the empty name is the
// key's default value).
void put_back(const std::string& key, std::optional<std::string> name, const std::optional<std::string>& data) {
  auto& registry = platform::user_registry();
  if (data)
    (void)registry.write_string(key, name, *data);
  else
    (void)registry.delete_value(key, name.value_or(""));
}

}  // namespace

AgentRegistryEntries read_agent_registry_entries() {
  return {read_string(kRun, "Wendloft"), read_string(kRun, "Tessarn"),  read_string(kScheme, std::nullopt),
          read_string(kScheme, "URL Protocol"), read_string(kIcon, std::nullopt), read_string(kCommand, std::nullopt)};
}

AgentRegistryEntriesKept::~AgentRegistryEntriesKept() {
  put_back(kRun, "Wendloft", kept_.run);
  put_back(kRun, "Tessarn", kept_.old_run);
  if (!kept_.scheme && !kept_.scheme_protocol && !kept_.icon && !kept_.command) {
    (void)platform::user_registry().delete_key(kScheme);
    return;
  }
  put_back(kScheme, std::nullopt, kept_.scheme);
  put_back(kScheme, "URL Protocol", kept_.scheme_protocol);
  put_back(kIcon, std::nullopt, kept_.icon);
  put_back(kCommand, std::nullopt, kept_.command);
}

}  // namespace wendloft::test
