#pragma once
// Typed reads of machine-wide registry values (HKEY_LOCAL_MACHINE, 64-bit view).
#include <cstddef>
#include <expected>
#include <span>
#include <string_view>

namespace wendloft::platform {

enum class RegistryType {
  string,  // REG_SZ: UTF-16 units with a terminating zero unit
  dword,   // REG_DWORD: four bytes, little-endian
};

enum class RegistryError {
  not_found,      // no such key or value
  wrong_type,     // the value exists with another type
  more_data,      // the value does not fit the buffer
  failed,         // any other failure
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Reads `value_name` under `subkey` (backslash-separated) restricted to `type`
  // into `buffer`; returns the bytes written (a string's terminator included).
  virtual std::expected<std::size_t, RegistryError> read_machine_value(std::string_view subkey,
                                                                       std::string_view value_name, RegistryType type,
                                                                       std::span<std::byte> buffer) = 0;
};

// The process's one registry service.
Registry& system_registry();

}  // namespace wendloft::platform
