#pragma once
// Strict Ed25519 verification (RFC 8032): the public key must decode and not be
// of small order, S must be canonical (below the group order l), R must not be
// of small order, and the cofactorless equation [S]B - [k]A = R must hold.
#include <array>
#include <cstdint>
#include <string_view>

namespace wendloft {

using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Ed25519Signature = std::array<std::uint8_t, 64>;  // R then S

bool ed25519_verify_strict(const Ed25519Signature& signature, std::string_view message,
                           const Ed25519PublicKey& public_key);

}  // namespace wendloft
