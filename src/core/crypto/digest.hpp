#pragma once
// SHA-256 (FIPS 180-4) and URL-safe Base64, for the sign-in proof key and downloads.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wendloft {

using Sha256 = std::array<std::uint8_t, 32>;

Sha256 sha256_digest(std::string_view bytes);

// An incremental SHA-256 for data that arrives in pieces.
class Sha256Stream {
 public:
  Sha256Stream();
  void update(std::string_view bytes);
  Sha256 finish();

 private:
  alignas(64) unsigned char state_[208];
};

struct FileDigest {
  std::uint64_t bytes = 0;
  Sha256 digest{};
};

// A file's byte count and SHA-256, read in 1 MiB blocks; nothing when it cannot
// be read to its end.
std::optional<FileDigest> sha256_of_file(const std::filesystem::path& path);

// Two lower-case hexadecimal digits per byte, in order.
std::string hex_lower(std::string_view bytes);
// The 64 lower-case hexadecimal digits of a digest.
std::string digest_hex(const Sha256& digest);

// RFC 4648 section 5 alphabet, without '=' padding: 32 bytes give 43 characters.
std::string base64url_encode(std::string_view bytes);

}  // namespace wendloft
