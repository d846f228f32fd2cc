#include "core/queue/events_json.hpp"

#include <array>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace wendloft {

namespace {

constexpr std::array<std::string_view, 11> kEventFields = {
    "id", "at", "source", "category", "score", "tier", "trigger", "detail", "found", "looks", "agreement"};

void optional_text(json::Writer& writer, std::string_view key, const std::optional<std::string>& value) {
  if (!value) return;
  writer.key(key);
  writer.string(*value);
}

std::expected<OutgoingEvent, json::Error> read_event(const json::Value& value) {
  OutgoingEvent event;
  json::Record rec(value, "struct OutgoingEvent", kEventFields);
  rec.required(0, event.id)
      .required(1, event.at)
      .required(2, event.source)
      .required(3, event.category)
      .required(4, event.score)
      .required(5, event.tier)
      .optional(6, event.trigger)
      .optional(7, event.detail)
      .optional(8, event.found)
      .optional(9, event.looks)
      .optional(10, event.agreement);
  return rec.finish(std::move(event));
}

}  // namespace

void write_events(json::Writer& writer, std::span<const OutgoingEvent> events) {
  writer.begin_array();
  for (const OutgoingEvent& event : events) {
    writer.begin_object();
    writer.key("id");
    writer.string(event.id);
    writer.key("at");
    writer.string(event.at);
    writer.key("source");
    writer.string(event.source);
    writer.key("category");
    writer.string(event.category);
    writer.key("score");
    writer.number(event.score);
    writer.key("tier");
    writer.string(event.tier);
    optional_text(writer, "trigger", event.trigger);
    optional_text(writer, "detail", event.detail);
    optional_text(writer, "found", event.found);
    if (event.looks) {
      writer.key("looks");
      writer.unsigned_integer(*event.looks);
    }
    optional_text(writer, "agreement", event.agreement);
    writer.end_object();
  }
  writer.end_array();
}

void write_events_json(std::span<const OutgoingEvent> events, std::string& out) {
  json::Writer writer(json::Style::compact);
  write_events(writer, events);
  out += writer.text();
}

std::expected<std::vector<OutgoingEvent>, json::Error> read_events_json(std::string_view text) {
  auto document = json::parse(text);
  if (!document) return std::unexpected(std::move(document.error()));
  if (document->type != json::Type::array) return std::unexpected(json::type_error(*document, "a sequence"));
  std::vector<OutgoingEvent> events;
  events.reserve(document->items.size());
  for (const json::Value& item : document->items) {
    auto event = read_event(item);
    if (!event) return std::unexpected(std::move(event.error()));
    events.push_back(std::move(*event));
  }
  return events;
}

}  // namespace wendloft
