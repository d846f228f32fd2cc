#pragma once
// The update feed's manifest: reading it, checking its fields and verifying the
// Ed25519 signature over its signed message.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/crypto/ed25519.hpp"
#include "core/json/error.hpp"

namespace wendloft {

struct Manifest {
  std::string version;
  std::string file;
  std::string sha256;
  std::uint64_t bytes = 0;
  std::string signature;
};

// The reader's name for what it expects, in its error texts.
inline constexpr std::string_view manifest_expecting = "struct Manifest";

inline constexpr std::array<std::string_view, 5> MANIFEST_KEYS{"version", "file", "sha256", "bytes", "signature"};

// An installer is at most 500 MiB.
inline constexpr std::uint64_t MAX_INSTALLER_BYTES = 524'288'000;

// An object (other keys ignored, a repeated key an error) or an array of
// exactly the five values in key order, followed only by white space.
std::expected<Manifest, json::Error> read_manifest(std::string_view text);

// The field rules, checked in key order: version of 1 to 40 characters of
// A-Z a-z 0-9 '-' '.'; file "WendloftSetup-{version}.exe"; sha256 of 64 hex
// digits; bytes from 1 to MAX_INSTALLER_BYTES; signature of 128 hex digits.
bool manifest_fields_valid(const Manifest& manifest);

// "wendloft-update windows {version} {file} {sha256} {bytes}", sha256 as given.
std::string signed_message(const Manifest& manifest);

// The field rules, then the strict signature check against `public_key`.
bool manifest_verified(const Manifest& manifest, const Ed25519PublicKey& public_key);

}  // namespace wendloft
