#include "core/update/manifest.hpp"

#include <algorithm>

#include "core/crypto/hex.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace wendloft {
namespace {

bool is_version_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

std::expected<Manifest, json::Error> read_manifest(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(value.error());
  Manifest manifest;
  json::Record record(*value, manifest_expecting, MANIFEST_KEYS);
  record.required(0, manifest.version)
      .required(1, manifest.file)
      .required(2, manifest.sha256)
      .required(3, manifest.bytes)
      .required(4, manifest.signature);
  return record.finish(std::move(manifest));
}

bool manifest_fields_valid(const Manifest& m) {
  const bool version_ok =
      !m.version.empty() && m.version.size() <= 40 && std::ranges::all_of(m.version, is_version_char);
  return version_ok && m.file == "WendloftSetup-" + m.version + ".exe" && m.sha256.size() == 64 &&
         is_hex_text(m.sha256) && m.bytes >= 1 && m.bytes <= MAX_INSTALLER_BYTES && m.signature.size() == 128 &&
         is_hex_text(m.signature);
}

std::string signed_message(const Manifest& m) {
  return "wendloft-update windows " + m.version + " " + m.file + " " + m.sha256 + " " + std::to_string(m.bytes);
}

bool manifest_verified(const Manifest& manifest, const Ed25519PublicKey& public_key) {
  if (!manifest_fields_valid(manifest)) return false;
  const auto signature = decode_hex<64>(manifest.signature);
  return signature && ed25519_verify_strict(*signature, signed_message(manifest), public_key);
}

}  // namespace wendloft
