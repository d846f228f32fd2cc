#pragma once
// The JSON form of a list of events: "queue.json" and the "events" of a sync.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/error.hpp"
#include "core/json/writer.hpp"
#include "core/queue/outgoing_event.hpp"

namespace wendloft {

// Writes the events as one array into a writer already placed at a value.
void write_events(json::Writer& writer, std::span<const OutgoingEvent> events);

// Appends the compact array: no white space, unset optional members left out,
// a non-finite score as null, "[]" for no events.
void write_events_json(std::span<const OutgoingEvent> events, std::string& out);

// Reads a whole document holding an array of events; any fault fails it all.
std::expected<std::vector<OutgoingEvent>, json::Error> read_events_json(std::string_view text);

}  // namespace wendloft
