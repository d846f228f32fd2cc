// Machine-wide values through RegGetValueW on HKEY_LOCAL_MACHINE, always in the
// 64-bit view and restricted to the asked type.
#include "platform/registry.hpp"

#include <windows.h>

#include <climits>

#include "platform/windows/windows_registry_error.hpp"
#include "platform/windows/windows_text.hpp"

namespace wendloft::platform {

namespace {

DWORD type_flag(RegistryType type) { return type == RegistryType::string ? RRF_RT_REG_SZ : RRF_RT_REG_DWORD; }

class WindowsRegistry final : public Registry {
 public:
  std::expected<std::size_t, RegistryError> read_machine_value(std::string_view subkey, std::string_view value_name,
                                                               RegistryType type, std::span<std::byte> buffer) override {
    const std::wstring key = win32::to_wide(subkey);
    const std::wstring name = win32::to_wide(value_name);
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), UINT_MAX));
    const LSTATUS status = ::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(),
                                          type_flag(type) | RRF_SUBKEY_WOW6464KEY, nullptr, buffer.data(), &size);
    if (status != ERROR_SUCCESS) return std::unexpected(win32::registry_error(status));
    return size;
  }
};

}  // namespace

Registry& system_registry() {
  static WindowsRegistry registry;
  return registry;
}

}  // namespace wendloft::platform
