#pragma once
// The server's pair of score cut-offs, and the per-user settings the server sends.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/error.hpp"
#include "core/json/value.hpp"
#include "core/json/writer.hpp"

namespace wendloft {

struct Thresholds {
  double digest = 0.6;  // at or above: the event goes into the next report
  double urgent = 0.9;  // at or above: the event is urgent
  bool operator==(const Thresholds&) const = default;
};

// An object with both "digest" and "urgent" (any JSON numbers); other members
// are skipped. Neither the range nor the order of the two is checked.
std::expected<Thresholds, json::Error> deserialize_thresholds(const json::Value& value);
// The same, or the array [digest, urgent].
std::expected<Thresholds, json::Error> read_thresholds(const json::Value& value);
// Appends {"digest": ..., "urgent": ...}.
void write_thresholds(const Thresholds& thresholds, json::Writer& writer);

struct ServerSettings {
  std::string name;
  std::string tz;
  std::string digest_freq;
  std::uint8_t digest_hour = 0;
  Thresholds thresholds;
  std::optional<std::string> test_until;
};

// The field of a member key: "name" 0, "tz" 1, "digest_freq" 2, "digest_hour" 3,
// "thresholds" 4, "test_until" 5, anything else 6.
std::size_t server_settings_field_id(std::string_view key);
inline constexpr std::size_t SERVER_SETTINGS_OTHER_FIELD = 6;

// An object with every member but "test_until" required; no text is checked.
std::expected<ServerSettings, json::Error> read_server_settings(const json::Value& value);

}  // namespace wendloft
