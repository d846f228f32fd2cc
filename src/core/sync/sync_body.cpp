#include "core/sync/sync_body.hpp"

#include <array>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "core/queue/events_json.hpp"
#include "core/time/unix_time.hpp"
#include "core/version.hpp"

namespace wendloft {

namespace {
constexpr std::size_t kMaxAppVersionCharacters = 20;
}

Heartbeat make_heartbeat(std::int64_t now_ms, bool sharing, std::string os) {
  return {format_utc_ms(now_ms), sharing, std::move(os),
          std::string(std::string_view(APP_VERSION).substr(0, kMaxAppVersionCharacters))};
}

std::string sync_body_json(const Heartbeat& heartbeat, std::span<const OutgoingEvent> events) {
  json::Writer writer;
  writer.begin_object();
  writer.key("heartbeat");
  writer.begin_object();
  writer.key("at");
  writer.string(heartbeat.at);
  writer.key("sharing");
  writer.boolean(heartbeat.sharing);
  writer.key("os");
  writer.string(heartbeat.os);
  writer.key("app_version");
  writer.string(heartbeat.app_version);
  writer.end_object();
  writer.key("events");
  write_events(writer, events);
  writer.end_object();
  return writer.take();
}

std::expected<SyncResponse, json::Error> read_sync_response(const json::Value& value) {
  static constexpr std::array<std::string_view, 1> kFields{"settings"};
  SyncResponse response;
  json::Record record(value, "struct SyncResponse", kFields);
  record.required_with(0, response.settings, read_server_settings);
  return record.finish(std::move(response));
}

}  // namespace wendloft
