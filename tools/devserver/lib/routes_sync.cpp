// Heartbeats with flagged events, and monitoring notices.
#include <array>
#include <cmath>

#include "core/json/record.hpp"
#include "devserver/lib/routes.hpp"

namespace wendloft::devserver {
namespace {

using json::Value;

constexpr std::size_t kMaxEventsPerSync = 500;

struct Heartbeat {
  std::string at;
  bool sharing = false;
  std::string os;
  std::string app_version;
};

std::expected<Heartbeat, json::Error> read_heartbeat(const Value& v) {
  static constexpr std::array<std::string_view, 4> kFields{"at", "sharing", "os", "app_version"};
  Heartbeat h;
  json::Record record(v, "heartbeat", kFields);
  record.required(0, h.at).required(1, h.sharing).required(2, h.os).required(3, h.app_version);
  return record.finish(std::move(h));
}

// One flagged event as the agent writes it; the object itself is what is stored.
std::expected<void, json::Error> check_event(const Value& v) {
  static constexpr std::array<std::string_view, 11> kFields{"id",    "at",     "source", "category", "score",    "tier",
                                                           "trigger", "detail", "found",  "looks",    "agreement"};
  if (v.type != json::Type::object) return std::unexpected(json::type_error(v, "an event object"));
  std::string id, at, source, category, tier;
  double score = 0;
  std::optional<std::string> trigger, detail, found, agreement;
  std::optional<std::uint8_t> looks;
  json::Record record(v, "event", kFields);
  record.required(0, id).required(1, at).required(2, source).required(3, category).required(4, score);
  record.required(5, tier).optional(6, trigger).optional(7, detail).optional(8, found).optional(9, looks);
  record.optional(10, agreement);
  if (auto status = record.status(); !status) return status;
  if (id.empty() || id.size() > 64 || at.empty() || category.empty()) return std::unexpected(json::Error{"event text"});
  if (!std::isfinite(score) || score < 0 || score > 1) return std::unexpected(json::Error{"event score"});
  if (tier != "digest" && tier != "urgent") return std::unexpected(json::Error{"event tier"});
  return {};
}

}  // namespace

void add_sync_routes(httplib::Server& server, Context& context) {
  Store& store = context.store;

  server.Post("/v1/sync", for_caller(store, [&store](const httplib::Request& req, httplib::Response& res,
                                                     Caller& caller) {
    auto body = object_body(req, res);
    if (!body) return;
    const Value* heartbeat_value = body->find("heartbeat");
    const Value* events = body->find("events");
    auto heartbeat = heartbeat_value ? read_heartbeat(*heartbeat_value)
                                     : std::unexpected(json::Error{"missing heartbeat"});
    if (!heartbeat || events == nullptr || events->type != json::Type::array ||
        events->items.size() > kMaxEventsPerSync) {
      reply_error(res, 400, "invalid");
      return;
    }
    for (const auto& event : events->items) {
      if (!check_event(event)) {
        reply_error(res, 400, "invalid_event");
        return;
      }
    }
    const std::string now = now_text();
    std::vector<Event> received;
    for (const auto& event : events->items) {
      Event stored;
      stored.account_id = caller.account.id;
      stored.device_id = caller.device.id;
      stored.event = event;
      stored.received_at = now;
      stored.status = text_member(event, "tier") == "urgent" ? "emailed" : "next_report";
      received.push_back(std::move(stored));
    }
    Device& device = caller.device;
    device.last_sync_at = now;
    device.sharing = heartbeat->sharing;
    device.os = heartbeat->os;
    device.app_version = heartbeat->app_version;
    store.take_sync(device, received);
    reply_json(res, 200, Value::object().set("settings", settings_json(caller.account.settings)));
  }));

  server.Post("/v1/monitoring", for_caller(store, [&store](const httplib::Request& req, httplib::Response& res,
                                                           Caller& caller) {
    auto body = object_body(req, res);
    if (!body) return;
    const std::string source = text_member(*body, "source");
    const std::string state = text_member(*body, "state");
    if ((source != "screen" && source != "account") || (state != "on" && state != "off")) {
      reply_error(res, 400, "invalid");
      return;
    }
    const auto& partners = caller.account.partners;
    const bool emailed = std::any_of(partners.begin(), partners.end(),
                                     [](const Partner& p) { return p.status != "stopped"; });
    store.add_notice({caller.account.id, caller.device.id, source, state, now_text(), emailed});
    reply_json(res, 200, Value::object().set("emailed", Value::from_bool(emailed)));
  }));
}

}  // namespace wendloft::devserver
