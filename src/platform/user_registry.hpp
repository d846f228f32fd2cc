#pragma once
// The user's own registry values (HKEY_CURRENT_USER): REG_SZ writes and the
// deletions the uninstaller needs. Keys are backslash-separated and, as in the
// registry, compared without regard to ASCII letter case.
#include <expected>
#include <optional>
#include <string_view>

#include "platform/registry.hpp"

namespace wendloft::platform {

class UserRegistry {
 public:
  virtual ~UserRegistry() = default;
  // Writes `data` as the string value `value_name` of `key_path` (the key's
  // default value when absent), creating the key when needed.
  virtual std::expected<void, RegistryError> write_string(std::string_view key_path,
                                                          std::optional<std::string_view> value_name,
                                                          std::string_view data) = 0;
  virtual std::expected<void, RegistryError> delete_value(std::string_view key_path, std::string_view value_name) = 0;
  // Deletes the key with its values and subkeys.
  virtual std::expected<void, RegistryError> delete_key(std::string_view key_path) = 0;
};

// The process's one user registry.
UserRegistry& user_registry();

}  // namespace wendloft::platform
