// Strict Ed25519: RFC 8032's vectors, single-bit changes, and signatures that
// satisfy the equation yet break a strictness rule.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/crypto/ed25519.hpp"
#include "core/crypto/hex.hpp"

namespace wendloft {
namespace {

struct Vector {
  const char* name;
  const char* public_key;
  const char* message;  // hexadecimal
  const char* signature;
};

// RFC 8032 section 7.1, tests 1 to 3.
const Vector kRfcVectors[] = {
    {"test 1", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
     "24655141438e7a100b"},
    {"test 2", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302a"
     "eeb00d291612bb0c00"},
    {"test 3", "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed2"
     "8dc027beceea1ec40a"},
};

// The group order l = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr std::array<std::uint8_t, 32> kOrder{0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                              0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};

// The neutral point (0, 1) in its canonical encoding.
constexpr Ed25519PublicKey kNeutral{1};

std::string bytes_of(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(hex_digit_value(hex[i]) * 16 + hex_digit_value(hex[i + 1]));
  }
  return bytes;
}

Ed25519PublicKey key_of(const char* hex) { return *decode_hex<32>(hex); }
Ed25519Signature signature_of(const char* hex) { return *decode_hex<64>(hex); }

const unsigned char* uchars(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// k = SHA-512(R || A || M) reduced modulo l.
std::array<std::uint8_t, 32> challenge(const std::uint8_t* r, const Ed25519PublicKey& a, const std::string& message) {
  crypto_hash_sha512_state state;
  crypto_hash_sha512_init(&state);
  crypto_hash_sha512_update(&state, r, 32);
  crypto_hash_sha512_update(&state, a.data(), a.size());
  crypto_hash_sha512_update(&state, uchars(message), message.size());
  unsigned char wide[64];
  crypto_hash_sha512_final(&state, wide);
  std::array<std::uint8_t, 32> k{};
  crypto_core_ed25519_scalar_reduce(k.data(), wide);
  return k;
}

class Ed25519Test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }
};

TEST_F(Ed25519Test, AcceptsTheRfcVectorsAndRefusesAnyFlippedBit) {
  for (const Vector& v : kRfcVectors) {
    const auto key = key_of(v.public_key);
    const auto signature = signature_of(v.signature);
    std::string message = bytes_of(v.message);
    EXPECT_TRUE(ed25519_verify_strict(signature, message, key)) << v.name;

    for (std::size_t at : {0u, 17u, 31u, 32u, 50u, 63u}) {
      auto flipped = signature;
      flipped[at] ^= 0x01;
      EXPECT_FALSE(ed25519_verify_strict(flipped, message, key)) << v.name << " signature byte " << at;
    }
    for (std::size_t at : {0u, 31u}) {
      auto flipped = key;
      flipped[at] ^= 0x01;
      EXPECT_FALSE(ed25519_verify_strict(signature, message, flipped)) << v.name << " key byte " << at;
    }
    if (!message.empty()) {
      message.back() = static_cast<char>(message.back() ^ 0x80);
      EXPECT_FALSE(ed25519_verify_strict(signature, message, key)) << v.name << " message";
    }
    EXPECT_FALSE(ed25519_verify_strict(signature, message + '\0', key)) << v.name << " longer message";
  }
}

TEST_F(Ed25519Test, RefusesSPlusTheGroupOrder) {
  const Vector& v = kRfcVectors[1];
  auto signature = signature_of(v.signature);
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = signature[32 + i] + kOrder[i] + carry;
    signature[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  ASSERT_EQ(carry, 0u);
  ASSERT_EQ(signature[63] & 0x80, 0) << "S + l keeps the top bit clear, so only its size is wrong";
  EXPECT_FALSE(ed25519_verify_strict(signature, bytes_of(v.message), key_of(v.public_key)));
}

TEST_F(Ed25519Test, RefusesTheNeutralPointAsR) {
  // With R the neutral point, S = k * a makes [S]B - [k]A the neutral point too.
  Ed25519PublicKey key{};
  unsigned char secret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(key.data(), secret);
  unsigned char expanded[64];
  crypto_hash_sha512(expanded, secret, 32);  // the seed's hash; its first half, clamped, is the scalar a
  expanded[0] &= 248;
  expanded[31] &= 127;
  expanded[31] |= 64;
  std::fill(expanded + 32, expanded + 64, 0);
  unsigned char a[32];
  crypto_core_ed25519_scalar_reduce(a, expanded);

  const std::string message = "wendloft-update windows 0.3.3";
  const auto k = challenge(kNeutral.data(), key, message);
  Ed25519Signature signature{};
  std::copy(kNeutral.begin(), kNeutral.end(), signature.begin());
  crypto_core_ed25519_scalar_mul(signature.data() + 32, k.data(), a);

  unsigned char s_b[32];
  unsigned char k_a[32];
  ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(s_b, signature.data() + 32), 0);
  ASSERT_EQ(crypto_scalarmult_ed25519_noclamp(k_a, k.data(), key.data()), 0);
  ASSERT_EQ(std::memcmp(s_b, k_a, 32), 0) << "the equation holds";
  EXPECT_FALSE(ed25519_verify_strict(signature, message, key));
}

TEST_F(Ed25519Test, RefusesTheNeutralPointAsPublicKey) {
  // With A the neutral point, R = [S]B satisfies the equation for any message.
  Ed25519Signature signature{};
  crypto_core_ed25519_scalar_random(signature.data() + 32);
  ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(signature.data(), signature.data() + 32), 0);
  EXPECT_FALSE(ed25519_verify_strict(signature, "any message", kNeutral));
}

TEST_F(Ed25519Test, RefusesANonCanonicalPublicKey) {
  // y = 3 + p: the point with y = 3 (on the curve, not of small order) written with y >= p.
  const auto non_canonical = key_of("f0ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  const auto signature = signature_of(kRfcVectors[0].signature);
  EXPECT_FALSE(ed25519_verify_strict(signature, "", non_canonical));
}

}  // namespace
}  // namespace wendloft
