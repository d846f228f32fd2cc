// "queue.json" and the sync request's events: whatever reads writes back the same.
#include "core/queue/events_json.hpp"
#include "fuzz/fuzz_target.hpp"

namespace wendloft {
namespace {

WENDLOFT_FUZZ_TARGET(queue) {
  const auto events = read_events_json(input);
  if (!events) return;
  std::string text;
  write_events_json(*events, text);
  const auto again = read_events_json(text);
  fuzz::require(again.has_value(), "written events read back");
  std::string second;
  write_events_json(*again, second);
  fuzz::require(second == text, "written events are stable");
}

}  // namespace
}  // namespace wendloft
