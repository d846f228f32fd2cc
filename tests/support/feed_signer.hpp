#pragma once
// Signs update manifests with a key pair made for one test; no private key is
// ever stored in the repository.
#include <string>
#include <string_view>

#include "core/crypto/ed25519.hpp"
#include "core/update/manifest.hpp"

namespace wendloft::test {

class FeedSigner {
 public:
  FeedSigner();
  ~FeedSigner();
  FeedSigner(const FeedSigner&) = delete;
  FeedSigner& operator=(const FeedSigner&) = delete;

  const Ed25519PublicKey& public_key() const { return public_key_; }
  std::string public_key_hex() const;
  // 128 lower-case hex digits of the signature over `message`.
  std::string sign_hex(std::string_view message) const;
  // `manifest` with its signature over its own signed message.
  Manifest signed_copy(Manifest manifest) const;
  // A signed manifest offering `installer` as `version`.
  Manifest manifest_for(std::string_view version, std::string_view installer) const;

 private:
  Ed25519PublicKey public_key_{};
  unsigned char secret_key_[64]{};
};

// The manifest as the feed's JSON object, in key order.
std::string manifest_json(const Manifest& manifest);

}  // namespace wendloft::test
