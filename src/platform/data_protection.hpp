#pragma once
// Sealing small secrets so that only the same user on the same machine can open
// them (Windows data protection in the user's scope). No prompt is ever shown.
#include <expected>
#include <string>
#include <string_view>

namespace wendloft::platform {

// Why sealing or opening failed: the system's text, and whether the per-user key
// was refused because other users could read or change it.
struct ProtectionError {
  std::string text;
  bool key_refused = false;
};

class DataProtection {
 public:
  virtual ~DataProtection() = default;
  // Seals `plaintext`; `entropy` is a second secret that opening needs again.
  virtual std::expected<std::string, ProtectionError> protect(std::string_view plaintext, std::string_view entropy) = 0;
  // Opens a sealed blob; fails for another user's or machine's blob, other
  // entropy or damaged bytes. Errors carry the system's text, never the secret.
  virtual std::expected<std::string, ProtectionError> unprotect(std::string_view blob, std::string_view entropy) = 0;
};

// The process's one data-protection service.
DataProtection& system_data_protection();

}  // namespace wendloft::platform
