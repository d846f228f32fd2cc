// The user's own values under HKEY_CURRENT_USER: REG_SZ writes that create
// their key, value deletions, and deletion of a whole key with what it holds.
#include "platform/user_registry.hpp"

#include <windows.h>

#include <climits>

#include "platform/windows/windows_registry_error.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

std::expected<void, RegistryError> result_of(LSTATUS status) {
  if (status != ERROR_SUCCESS) return std::unexpected(win32::registry_error(status));
  return {};
}

class WindowsUserRegistry final : public UserRegistry {
 public:
  std::expected<void, RegistryError> write_string(std::string_view key_path, std::optional<std::string_view> value_name,
                                                  std::string_view data) override {
    const std::wstring key = win32::to_wide(key_path);
    const std::wstring name = value_name ? win32::to_wide(*value_name) : std::wstring();
    const std::wstring text = win32::to_wide(data);
    // REG_SZ: the text's units with their terminating zero unit.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (bytes > UINT_MAX) return std::unexpected(RegistryError::failed);
    return result_of(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), value_name ? name.c_str() : nullptr, REG_SZ,
                                       text.c_str(), static_cast<DWORD>(bytes)));
  }

  std::expected<void, RegistryError> delete_value(std::string_view key_path, std::string_view value_name) override {
    return result_of(::RegDeleteKeyValueW(HKEY_CURRENT_USER, win32::to_wide(key_path).c_str(),
                                          win32::to_wide(value_name).c_str()));
  }

  std::expected<void, RegistryError> delete_key(std::string_view key_path) override {
    // An empty path would name HKEY_CURRENT_USER itself.
    if (key_path.empty()) return std::unexpected(RegistryError::failed);
    return result_of(::RegDeleteTreeW(HKEY_CURRENT_USER, win32::to_wide(key_path).c_str()));
  }
};

}  // namespace

UserRegistry& user_registry() {
  static WindowsUserRegistry registry;
  return registry;
}

}  // namespace wendloft::platform
