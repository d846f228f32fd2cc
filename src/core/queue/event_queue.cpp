#include "core/queue/event_queue.hpp"

#include <cmath>
#include <string>
#include <system_error>
#include <unordered_set>

#include "core/files/whole_file.hpp"
#include "core/log/log.hpp"
#include "core/queue/events_json.hpp"
#include "core/text/unicode.hpp"
#include "core/time/unix_time.hpp"
#include "platform/files.hpp"
#include "platform/utf8_path.hpp"

namespace wendloft {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxSourceCharacters = 253;

// "queue.json" becomes "queue.damaged-{unix ms}.json", with a counter when taken.
fs::path damaged_name(const fs::path& path) {
  const std::string base = platform::path_to_utf8(path.stem()) + ".damaged-" + std::to_string(now_unix_ms());
  const std::string extension = platform::path_to_utf8(path.extension());
  fs::path candidate = fs::path(path).replace_filename(platform::path_from_utf8(base + extension));
  std::error_code error;
  for (int n = 1; fs::exists(candidate, error) || error; ++n) {
    if (n > 1000) return {};
    candidate = fs::path(path).replace_filename(platform::path_from_utf8(base + "-" + std::to_string(n) + extension));
  }
  return candidate;
}

// Moves an unreadable queue file out of the way of the next save; true when
// nothing stands at the path any more.
bool set_damaged_file_aside(EventQueue& queue) {
  const fs::path& path = *queue.path;
  std::error_code error;
  if (fs::symlink_status(path, error).type() == fs::file_type::not_found) {
    queue.damaged_file_in_place = false;
    return true;
  }
  const fs::path aside = damaged_name(path);
  if (aside.empty()) return false;
  fs::rename(path, aside, error);
  if (error) return false;
  queue.damaged_file_in_place = false;
  log_line_owned("queue-damaged kept=" + log_text(platform::path_to_utf8(aside.filename())));
  return true;
}

// Reads a queue file that could not be read before; false while it still stands
// unread. Its events are older than those queued since, so they go first.
bool take_unread_file(EventQueue& queue) {
  const auto text = read_whole_file(*queue.path);
  if (!text && text.error() == FileReadError::unreadable) return false;
  queue.unread_file_in_place = false;
  if (!text) return true;
  auto events = read_events_json(*text);
  if (!events) {
    queue.damaged_file_in_place = true;
    return true;
  }
  events->insert(events->end(), std::make_move_iterator(queue.events.begin()),
                 std::make_move_iterator(queue.events.end()));
  queue.events = std::move(*events);
  return true;
}

// The first `limit` scalar values of UTF-8 text (an invalid byte counts as one).
std::string_view first_characters(std::string_view text, std::size_t limit) {
  std::size_t offset = 0;
  for (std::size_t count = 0; count < limit && offset < text.size(); ++count) {
    offset += unicode::decode_at(text, offset).length;
  }
  return text.substr(0, offset);
}

// Drops one event at a time until 500 remain: the oldest "digest" event while
// there is one, else the oldest event. Done in two passes so that a large file
// loaded at start-up is cut at once.
void trim_to_bound(std::vector<OutgoingEvent>& events) {
  if (events.size() <= QUEUE_MAX_EVENTS) return;
  const std::size_t excess = events.size() - QUEUE_MAX_EVENTS;
  std::size_t digests_to_drop = excess;
  std::vector<OutgoingEvent> kept;
  kept.reserve(events.size());
  for (OutgoingEvent& event : events) {
    if (digests_to_drop > 0 && event.tier == "digest") {
      --digests_to_drop;
      continue;
    }
    kept.push_back(std::move(event));
  }
  events = std::move(kept);
  if (events.size() > QUEUE_MAX_EVENTS) {
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(events.size() - QUEUE_MAX_EVENTS));
  }
}

}  // namespace

EventQueue load_queue(std::optional<fs::path> path) {
  EventQueue queue;
  queue.path = std::move(path);
  if (!queue.path) return queue;
  const auto text = read_whole_file(*queue.path);
  if (!text) {
    queue.unread_file_in_place = text.error() == FileReadError::unreadable;
    return queue;
  }
  if (auto events = read_events_json(*text)) {
    queue.events = std::move(*events);
    return queue;
  }
  queue.damaged_file_in_place = true;
  set_damaged_file_aside(queue);
  return queue;
}

bool push_event(EventQueue& queue, OutgoingEvent event) {
  if (!std::isfinite(event.score)) return false;
  event.score = event.score < 0.0 ? 0.0 : (event.score > 1.0 ? 1.0 : event.score);
  const std::string_view source = first_characters(event.source, kMaxSourceCharacters);
  event.source = source.empty() ? std::string("unknown") : std::string(source);
  const bool urgent = event.tier == "urgent";
  queue.events.push_back(std::move(event));
  trim_to_bound(queue.events);
  save_queue(queue);
  return urgent;
}

void save_queue(EventQueue& queue) {
  if (!queue.path) return;
  if (queue.unread_file_in_place && !take_unread_file(queue)) return;
  if (queue.damaged_file_in_place && !set_damaged_file_aside(queue)) return;
  std::string bytes;
  write_events_json(queue.events, bytes);
  // The queue in memory stays whole and the next save writes it all; a failure
  // is logged once until a save succeeds again.
  const bool written =
      platform::write_file_atomically(*queue.path, fs::path(*queue.path).replace_extension("tmp"), bytes).has_value();
  if (!written && !queue.last_save_failed) log_line("queue-write-failed");
  queue.last_save_failed = !written;
}

void remove_sent_events(EventQueue& queue, std::span<const OutgoingEvent> sent) {
  std::unordered_set<std::string_view> sent_ids;
  sent_ids.reserve(sent.size());
  for (const OutgoingEvent& event : sent) sent_ids.insert(event.id);
  std::erase_if(queue.events, [&](const OutgoingEvent& event) { return sent_ids.contains(event.id); });
  save_queue(queue);
}

}  // namespace wendloft
