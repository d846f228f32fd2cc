#include "support/fake_data_protection.hpp"

namespace wendloft::test {

namespace {
std::string header(const std::string& user, std::string_view entropy) {
  return "sealed|" + user + "|" + std::string(entropy) + "|";
}
}  // namespace

std::expected<std::string, platform::ProtectionError> FakeDataProtection::protect(std::string_view plaintext,
                                                                    std::string_view entropy) {
  ++protects;
  last_entropy = entropy;
  if (fail_protect || refuse_key) return std::unexpected(platform::ProtectionError{"protect failed", refuse_key});
  // Reversed so the plaintext never stands in the blob as it is.
  return header(user, entropy) + std::string(plaintext.rbegin(), plaintext.rend());
}

std::expected<std::string, platform::ProtectionError> FakeDataProtection::unprotect(std::string_view blob, std::string_view entropy) {
  ++unprotects;
  last_entropy = entropy;
  if (fail_unprotect || refuse_key) return std::unexpected(platform::ProtectionError{"unprotect failed", refuse_key});
  const std::string expected = header(user, entropy);
  if (!blob.starts_with(expected)) return std::unexpected(platform::ProtectionError{"does not open"});
  blob.remove_prefix(expected.size());
  return std::string(blob.rbegin(), blob.rend());
}

}  // namespace wendloft::test
