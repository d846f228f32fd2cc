#include "core/crypto/ed25519.hpp"

#include <sodium.h>

#include "core/panic.hpp"

namespace wendloft {

// libsodium's verifier (built without ED25519_COMPAT, as distributions ship it)
// makes exactly these checks; the unit tests hold it to each of them.
bool ed25519_verify_strict(const Ed25519Signature& signature, std::string_view message,
                           const Ed25519PublicKey& public_key) {
  if (sodium_init() < 0) panic("sodium init");
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), public_key.data()) == 0;
}

}  // namespace wendloft
