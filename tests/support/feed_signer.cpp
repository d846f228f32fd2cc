#include "support/feed_signer.hpp"

#include <sodium.h>

#include <stdexcept>

#include "core/crypto/digest.hpp"

namespace wendloft::test {

FeedSigner::FeedSigner() {
  if (sodium_init() < 0) throw std::runtime_error("sodium init");
  crypto_sign_keypair(public_key_.data(), secret_key_);
}

FeedSigner::~FeedSigner() { sodium_memzero(secret_key_, sizeof secret_key_); }

std::string FeedSigner::public_key_hex() const {
  return hex_lower(std::string_view(reinterpret_cast<const char*>(public_key_.data()), public_key_.size()));
}

std::string FeedSigner::sign_hex(std::string_view message) const {
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       secret_key_);
  return hex_lower(std::string_view(reinterpret_cast<const char*>(signature), sizeof signature));
}

Manifest FeedSigner::signed_copy(Manifest manifest) const {
  manifest.signature = sign_hex(signed_message(manifest));
  return manifest;
}

Manifest FeedSigner::manifest_for(std::string_view version, std::string_view installer) const {
  Manifest manifest;
  manifest.version = std::string(version);
  manifest.file = "WendloftSetup-" + manifest.version + ".exe";
  manifest.sha256 = digest_hex(sha256_digest(installer));
  manifest.bytes = installer.size();
  return signed_copy(std::move(manifest));
}

std::string manifest_json(const Manifest& m) {
  return R"({"version":")" + m.version + R"(","file":")" + m.file + R"(","sha256":")" + m.sha256 +
         R"(","bytes":)" + std::to_string(m.bytes) + R"(,"signature":")" + m.signature + R"("})";
}

}  // namespace wendloft::test
