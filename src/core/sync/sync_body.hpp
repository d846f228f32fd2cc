#pragma once
// The "v1/sync" exchange: the heartbeat with the queued events, and the reply.
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/json/error.hpp"
#include "core/json/value.hpp"
#include "core/queue/outgoing_event.hpp"
#include "core/thresholds/thresholds.hpp"

namespace wendloft {

struct Heartbeat {
  std::string at;  // format_utc_ms
  bool sharing = true;
  std::string os;
  std::string app_version;  // APP_VERSION cut to 20 characters
};

// The heartbeat of a round at `now_ms`.
Heartbeat make_heartbeat(std::int64_t now_ms, bool sharing, std::string os);

// {"heartbeat":{"at":..,"sharing":..,"os":..,"app_version":..},"events":[...]}, compact.
std::string sync_body_json(const Heartbeat& heartbeat, std::span<const OutgoingEvent> events);

struct SyncResponse {
  ServerSettings settings;
};
std::expected<SyncResponse, json::Error> read_sync_response(const json::Value& value);

}  // namespace wendloft
