#include "core/sync/tuning_fetch.hpp"

#include <string>
#include <variant>

#include "core/log/log.hpp"
#include "core/text/unicode.hpp"

namespace wendloft {

namespace {

constexpr std::size_t kMaxVersionCharacters = 80;

// Unset unless within [min, max] (a NaN is within nothing).
void keep_within(std::optional<double>& value, double min, double max) {
  if (value && !(*value >= min && *value <= max)) value.reset();
}

template <std::size_t N>
void keep_one_of(std::optional<std::string>& value, const std::string_view (&allowed)[N]) {
  if (!value) return;
  for (std::string_view word : allowed) {
    if (*value == word) return;
  }
  value.reset();
}

std::string first_characters(std::string_view text, std::size_t limit) {
  std::size_t offset = 0;
  for (std::size_t count = 0; count < limit && offset < text.size(); ++count) {
    offset += unicode::decode_at(text, offset).length;
  }
  return std::string(text.substr(0, offset));
}

struct NoTuning {};
struct FetchFailed {
  RequestError error;
};
using FetchResult = std::variant<Tuning, NoTuning, FetchFailed>;

FetchResult request_tuning(const ApiSession& session) {
  auto body = api_request(session, "GET", "v1/config?client=windows", std::nullopt);
  if (!body) {
    const RequestError& error = body.error();
    if (error.kind == RequestError::Kind::http && error.status == 404) return NoTuning{};
    return FetchFailed{error};
  }
  auto tuning = parse_tuning(*body);
  if (!tuning) return FetchFailed{RequestError::transport()};
  return sanitize_tuning(std::move(*tuning));
}

}  // namespace

Tuning sanitize_tuning(Tuning t) {
  if (t.version) t.version = first_characters(*t.version, kMaxVersionCharacters);
  keep_within(t.episode_window_seconds, 0, 600);
  keep_within(t.sample_interval_seconds, 2, 30);
  if (t.levels) {
    t.levels->low = validate_level(t.levels->low);
    t.levels->medium = validate_level(t.levels->medium);
    t.levels->high = validate_level(t.levels->high);
  }
  if (t.keywords) {
    t.keywords->explicit_words = clean_keywords(t.keywords->explicit_words);
    t.keywords->context_words = clean_keywords(t.keywords->context_words);
  }
  if (t.stage2) {
    Stage2& s = *t.stage2;
    static constexpr std::string_view kModes[] = {"off", "flags", "always"};
    static constexpr std::string_view kModels[] = {"freepik", "mobilenet"};
    keep_one_of(s.mode, kModes);
    keep_one_of(s.model, kModels);
    keep_within(s.marqo_gate, 0.05, 1);
    keep_within(s.skin_gate, 0.05, 1);
    keep_within(s.per_minute, 1, 60);
    keep_within(s.keep_loaded_seconds, 10, 600);
    keep_within(s.neutral_overrules_from, 0, 1);
    keep_within(s.explicit_marqo_floor, 0, 1);
  }
  if (t.ocr) {
    keep_within(t.ocr->interval_seconds, 5, 300);
    keep_within(t.ocr->after_title_seconds, 0, 120);
  }
  keep_within(t.window_check_seconds, 0, 300);
  return t;
}

void fetch_tuning(SyncHost& host, const ApiSession& session, std::int64_t now_ms) {
  FetchResult result = request_tuning(session);
  // The summary for the note, and its log form with the server's version escaped.
  std::string summary;
  std::string line;
  SessionHost& state_host = host.session();
  if (auto* tuning = std::get_if<Tuning>(&result)) {
    std::lock_guard lock(state_host.state_lock());
    State& state = state_host.state();
    const bool unchanged = state.tuning && *state.tuning == *tuning;
    const std::string head = unchanged ? "tuning unchanged version=" : "tuning updated version=";
    const std::string version = tuning->version.value_or("unnamed");
    summary = head + version;
    line = head + log_text(version);
    state.tuning = std::move(*tuning);
    state.tuning_checked_at = now_ms;
    save_state(state);
  } else if (std::holds_alternative<NoTuning>(result)) {
    std::lock_guard lock(state_host.state_lock());
    State& state = state_host.state();
    summary = line = "tuning none";
    state.tuning.reset();
    state.tuning_checked_at = now_ms;
    save_state(state);
  } else {
    summary = line = "tuning failed " + to_text(std::get<FetchFailed>(result).error);
  }
  log_line_owned(std::move(line));
  std::lock_guard lock(host.tuning_note_lock());
  host.tuning_note() = std::move(summary);
}

}  // namespace wendloft
