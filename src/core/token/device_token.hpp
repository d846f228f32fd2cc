#pragma once
// The session token sealed on disk as "token.bin" in the data folder.
#include <optional>
#include <string>
#include <string_view>

#include "core/build_config.hpp"
#include "platform/data_protection.hpp"

namespace wendloft {

// A second secret mixed into the seal; fixed when the program is built.
inline constexpr std::string_view TOKEN_ENTROPY = build_config::token_entropy;
static_assert(TOKEN_ENTROPY.size() == 20, "the token entropy is 20 ASCII characters");

inline constexpr std::string_view TOKEN_FILE = "token.bin";
inline constexpr std::string_view TOKEN_TEMPORARY_FILE = "token.tmp";

// With a token: seals it and saves it whole (a failed seal or write leaves the
// old file as it was); true only when everything succeeded.
// Without: deletes "token.bin"; true when a file was deleted.
bool store_device_token(platform::DataProtection& protection, const std::optional<std::string>& token);

// The stored token; none when the file is missing, does not open, or is not UTF-8.
std::optional<std::string> read_device_token(platform::DataProtection& protection);

}  // namespace wendloft
