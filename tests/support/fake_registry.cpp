#include "support/fake_registry.hpp"


namespace wendloft::test {

using platform::RegistryError;
using platform::RegistryType;

std::expected<std::size_t, RegistryError> FakeRegistry::read_machine_value(std::string_view subkey,
                                                                           std::string_view value_name,
                                                                           RegistryType type,
                                                                           std::span<std::byte> buffer) {
  ++reads;
  const auto found = values_.find({std::string(subkey), std::string(value_name)});
  if (found == values_.end()) return std::unexpected(RegistryError::not_found);
  const Entry& entry = found->second;
  if (entry.error) return std::unexpected(*entry.error);
  if (entry.type != type) return std::unexpected(RegistryError::wrong_type);
  if (type == RegistryType::dword) {
    if (buffer.size() < 4) return std::unexpected(RegistryError::more_data);
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<std::byte>((entry.number >> (8 * i)) & 0xFF);
    return 4;
  }
  const std::size_t size = (entry.text.size() + 1) * 2;
  if (size > buffer.size()) return std::unexpected(RegistryError::more_data);
  for (std::size_t i = 0; i <= entry.text.size(); ++i) {
    const char16_t unit = i < entry.text.size() ? entry.text[i] : u'\0';
    buffer[2 * i] = static_cast<std::byte>(unit & 0xFF);
    buffer[2 * i + 1] = static_cast<std::byte>(unit >> 8);
  }
  return size;
}

void FakeRegistry::set_string(std::string subkey, std::string name, std::u16string value) {
  values_[{std::move(subkey), std::move(name)}] = Entry{RegistryType::string, std::move(value), 0, std::nullopt};
}

void FakeRegistry::set_dword(std::string subkey, std::string name, std::uint32_t value) {
  values_[{std::move(subkey), std::move(name)}] = Entry{RegistryType::dword, {}, value, std::nullopt};
}

void FakeRegistry::set_error(std::string subkey, std::string name, RegistryError error) {
  values_[{std::move(subkey), std::move(name)}] = Entry{RegistryType::string, {}, 0, error};
}

}  // namespace wendloft::test
