#pragma once
// A scriptable machine registry: values by (subkey, name) of either type, or a
// forced error, answered the way the typed value read answers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/registry.hpp"

namespace wendloft::test {

class FakeRegistry final : public platform::Registry {
 public:
  std::expected<std::size_t, platform::RegistryError> read_machine_value(std::string_view subkey,
                                                                         std::string_view value_name,
                                                                         platform::RegistryType type,
                                                                         std::span<std::byte> buffer) override;

  void set_string(std::string subkey, std::string name, std::u16string value);
  void set_dword(std::string subkey, std::string name, std::uint32_t value);
  void set_error(std::string subkey, std::string name, platform::RegistryError error);

  int reads = 0;

 private:
  struct Entry {
    platform::RegistryType type = platform::RegistryType::string;
    std::u16string text;
    std::uint32_t number = 0;
    std::optional<platform::RegistryError> error;
  };
  std::map<std::pair<std::string, std::string>, Entry> values_;
};

}  // namespace wendloft::test
