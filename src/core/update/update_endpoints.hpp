#pragma once
// Where the update feed and its installers live, and the key that signs the
// feed: fixed when the program is built, never read from a file.
#include <string_view>

#include "core/build_config.hpp"
#include "core/crypto/ed25519.hpp"
#include "core/crypto/hex.hpp"

namespace wendloft {

// An https prefix ending in "/updates/"; an installer's address is it + file name.
inline constexpr std::string_view UPDATE_BASE_URL = build_config::update_base_url;
inline constexpr std::string_view UPDATE_MANIFEST_URL = build_config::update_manifest_url;
inline constexpr Ed25519PublicKey UPDATE_PUBLIC_KEY = *decode_hex<32>(build_config::update_public_key);

}  // namespace wendloft
