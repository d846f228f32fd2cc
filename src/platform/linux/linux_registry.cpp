// Linux has no registry: the machine id stands in for the machine GUID, and
// every other value reads as absent.
#include <cstring>
#include <fstream>
#include <string>

#include "platform/registry.hpp"

namespace wendloft::platform {

namespace {

constexpr std::string_view kCryptographyKey = "SOFTWARE\\Microsoft\\Cryptography";

std::string machine_id() {
  std::ifstream file("/etc/machine-id");
  std::string id;
  std::getline(file, id);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\r' || id.back() == '\t')) id.pop_back();
  return id;
}

class LinuxRegistry final : public Registry {
 public:
  std::expected<std::size_t, RegistryError> read_machine_value(std::string_view subkey, std::string_view value_name,
                                                               RegistryType type, std::span<std::byte> buffer) override {
    if (subkey != kCryptographyKey || value_name != "MachineGuid") return std::unexpected(RegistryError::not_found);
    if (type != RegistryType::string) return std::unexpected(RegistryError::wrong_type);
    const std::string id = machine_id();
    if (id.empty()) return std::unexpected(RegistryError::not_found);
    // The id is hexadecimal ASCII: one UTF-16 unit per byte, then the terminator.
    const std::size_t size = (id.size() + 1) * 2;
    if (size > buffer.size()) return std::unexpected(RegistryError::more_data);
    std::memset(buffer.data(), 0, size);
    for (std::size_t i = 0; i < id.size(); ++i) buffer[2 * i] = static_cast<std::byte>(id[i]);
    return size;
  }
};

}  // namespace

Registry& system_registry() {
  static LinuxRegistry registry;
  return registry;
}

}  // namespace wendloft::platform
