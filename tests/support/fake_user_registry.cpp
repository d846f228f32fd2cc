#include "support/fake_user_registry.hpp"

namespace wendloft::test {

using platform::RegistryError;

std::expected<void, RegistryError> FakeUserRegistry::write_string(std::string_view key_path,
                                                                  std::optional<std::string_view> value_name,
                                                                  std::string_view data) {
  const std::pair<std::string, std::string> id{std::string(key_path), std::string(value_name.value_or(""))};
  calls.push_back("write " + id.first + " [" + id.second + "]");
  if (failing.contains(id)) return std::unexpected(RegistryError::failed);
  values[id] = std::string(data);
  return {};
}

std::expected<void, RegistryError> FakeUserRegistry::delete_value(std::string_view key_path,
                                                                  std::string_view value_name) {
  calls.push_back("delete " + std::string(key_path) + " [" + std::string(value_name) + "]");
  if (values.erase({std::string(key_path), std::string(value_name)}) == 0)
    return std::unexpected(RegistryError::not_found);
  return {};
}

std::expected<void, RegistryError> FakeUserRegistry::delete_key(std::string_view key_path) {
  calls.push_back("delete-key " + std::string(key_path));
  const std::string prefix = std::string(key_path) + "\\";
  std::erase_if(values, [&](const auto& entry) {
    return entry.first.first == key_path || entry.first.first.starts_with(prefix);
  });
  return {};
}

}  // namespace wendloft::test
