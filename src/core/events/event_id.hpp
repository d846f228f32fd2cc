#pragma once
// Random identities of flagged events.
#include <array>
#include <cstdint>
#include <string>

#include "platform/random.hpp"

namespace wendloft {

// The 36-character lower-case form of 16 bytes as a version-4, variant-1 UUID
// (the version and variant bits are set over the given bytes).
std::string format_uuid_v4(std::array<std::uint8_t, 16> bytes);

// A fresh UUID from the random source; a failing source ends the process.
std::string new_event_id(platform::RandomSource& random);

}  // namespace wendloft
