#pragma once
// A scriptable user registry: values kept by key and name, every write and
// deletion recorded in order, and chosen writes made to fail.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/user_registry.hpp"

namespace wendloft::test {

class FakeUserRegistry final : public platform::UserRegistry {
 public:
  std::expected<void, platform::RegistryError> write_string(std::string_view key_path,
                                                            std::optional<std::string_view> value_name,
                                                            std::string_view data) override;
  std::expected<void, platform::RegistryError> delete_value(std::string_view key_path,
                                                            std::string_view value_name) override;
  std::expected<void, platform::RegistryError> delete_key(std::string_view key_path) override;

  // By (key, value name); the default value has the name "".
  std::map<std::pair<std::string, std::string>, std::string> values;
  // "write {key} [{name}]", "delete {key} [{name}]", "delete-key {key}", in call order.
  std::vector<std::string> calls;
  // Writes of these (key, name) pairs fail.
  std::set<std::pair<std::string, std::string>> failing;
};

}  // namespace wendloft::test
