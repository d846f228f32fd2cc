#pragma once
// A scriptable data-protection service: a reversible seal bound to the entropy
// and to a "user" name, with switches for every failure and call counters.
#include <string>

#include "platform/data_protection.hpp"

namespace wendloft::test {

class FakeDataProtection final : public platform::DataProtection {
 public:
  std::expected<std::string, platform::ProtectionError> protect(std::string_view plaintext, std::string_view entropy) override;
  std::expected<std::string, platform::ProtectionError> unprotect(std::string_view blob, std::string_view entropy) override;

  std::string user = "user-a";  // a blob sealed for one user opens only for that user
  bool fail_protect = false;
  bool fail_unprotect = false;
  bool refuse_key = false;  // both calls fail as for a key that others can reach
  int protects = 0;
  int unprotects = 0;
  std::string last_entropy;
};

}  // namespace wendloft::test
