#pragma once
// One flagged event as queued on disk and sent to the server.
#include <cstdint>
#include <optional>
#include <string>

namespace wendloft {

struct OutgoingEvent {
  std::string id;        // random version-4 UUID; sent events are removed by it
  std::string at;        // when it was flagged, format_utc_ms form
  std::string source;    // address-bar domain or program name; at most 253 characters once queued
  std::string category;  // "sexual", or "test" for a test alert
  double score = 0.0;    // 0..1 once queued
  std::string tier;      // "digest" or "urgent"
  std::optional<std::string> trigger;
  std::optional<std::string> detail;
  std::optional<std::string> found;
  std::optional<std::uint8_t> looks;  // captures that saw it: 1 held, 2 confirmed
  std::optional<std::string> agreement;

  bool operator==(const OutgoingEvent&) const = default;
};

}  // namespace wendloft
