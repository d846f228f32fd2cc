// The last stage of the scan tick: the summary line, holding a finding until a
// second capture confirms it, the events and the result.
#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/scan/tick_stages.hpp"
#include "core/text/unicode.hpp"
#include "core/time/unix_time.hpp"

namespace wendloft {

namespace {

std::string cutoff_text(const EffectiveSettings& s) {
  std::string text = fmt::format(" digest={:.2f} urgent={:.2f}", s.digest, s.urgent);
  const auto pair = [&text](std::string_view name, const std::optional<CutoffPair>& cutoffs) {
    if (cutoffs) text += fmt::format(" {}={:.2f}/{:.2f}", name, cutoffs->review, cutoffs->urgent);
  };
  pair("sug", s.suggestive_cutoffs);
  pair("tessarn-vision", s.tessarn_vision_cutoffs);
  pair("revealing", s.tessarn_vision_revealing_cutoffs);
  if (s.tessarn_vision_cutoffs)
    text += s.neutral_overrules ? fmt::format(" nv={:.2f}", s.neutral_overrules_from) : std::string(" nv=off");
  return text;
}

std::string trimmed_description(const TickRecord& tick) {
  return std::string(unicode::trim_white_space(tick.best.description));
}

void write_summary(const TickRecord& tick, ScannerState& state) {
  if (!tick.changed) return;
  const std::string test = tick.test_score > 0 ? fmt::format(" test={:.2f}", tick.test_score) : "";
  const std::string description = trimmed_description(tick);
  state.stats.lastScored = fmt::format("{} sexual={:.2f}{}{} {}", format_utc_ms(tick.now), tick.best.score, test,
                                       cutoff_text(state.scoring), description.empty() ? "nothing flagged" : description);
}

struct Decision {
  std::string remark;
  bool held = false;
};

// One capture at a cut-off is held until another within the window confirms it.
Decision decide(const TickRecord& tick, ScannerState& state) {
  const EffectiveSettings& s = tick.settings;
  const double score = tick.best.score;
  const std::int64_t window = confirmation_window_ms(tick.interval);
  const auto confirmed = [&](const std::optional<std::int64_t>& previous) {
    return previous && tick.now - *previous <= window;
  };
  const auto judge = [&](bool needs_two, const std::optional<std::int64_t>& previous, std::string_view name) {
    if (!needs_two) return Decision{};
    if (confirmed(previous)) return Decision{fmt::format(" {}=confirmed", name), false};
    return Decision{fmt::format(" {}=held raw={:.2f}", name, score), true};
  };
  if (score >= state.scoring.urgent) {
    const std::optional<std::int64_t> previous = state.pending_urgent_at;
    state.pending_urgent_at = tick.now;
    state.pending_review_at = tick.now;
    return judge(s.urgent_needs_two, previous, "urgent");
  }
  if (score >= state.scoring.digest) {
    const std::optional<std::int64_t> previous = state.pending_review_at;
    state.pending_review_at = tick.now;
    return judge(s.review_needs_two, previous, "review");
  }
  const bool clean = !tick.failed && !tick.no_displays && state.stage2_queue.empty();
  if (clean && s.next_capture_confirms) {
    state.pending_urgent_at.reset();
    state.pending_review_at.reset();
  }
  return Decision{};
}

std::string event_source(const TickRecord& tick) {
  if (tick.domain) return *tick.domain;
  if (tick.window_stem && !tick.window_stem->empty()) return *tick.window_stem;
  return "unknown";
}

}  // namespace

void confirm_and_report(TickRecord& tick, ScannerState& state, bool test_mode, ScanResult& result) {
  write_summary(tick, state);
  const Decision decision = decide(tick, state);
  const bool confirmed = !decision.held && !decision.remark.empty();
  const double final_score = decision.held ? 0.0 : tick.best.score;
  const std::optional<std::uint8_t> looks =
      decision.held ? std::optional<std::uint8_t>(1) : confirmed ? std::optional<std::uint8_t>(2) : std::nullopt;
  if (decision.held && state.scoring.digest > 0)
    log_line_owned(fmt::format("held category=sexual{} {}", decision.remark, trimmed_description(tick)));

  wrap_up(tick, state, decision.remark);

  const EffectiveSettings& s = tick.settings;
  const EventCutoffs cutoffs{s.digest, s.urgent, s.episode_window_ms};
  const std::string source = event_source(tick);
  result = ScanResult{};
  if (auto event = build_event(state.episodes, "sexual", final_score, source, tick.now, cutoffs,
                               tick.services.random)) {
    result.events.push_back(fill_event_details(std::move(*event), tick.best.details, looks));
  }
  if (test_mode) {
    if (auto event = build_event(state.episodes, "test", tick.test_score, source, tick.now, cutoffs,
                                 tick.services.random)) {
      result.events.push_back(
          fill_event_details(std::move(*event), EventDetails{std::nullopt, "test", "screen", std::nullopt}, std::nullopt));
    }
  }
  result.score = final_score;
  result.follow_up = decision.held;
  if (s.urgent <= final_score) result.warning = WARNING_CONTENT;
  else if (test_mode && s.urgent <= tick.test_score) result.warning = WARNING_TEST;
  else result.warning = WARNING_NONE;
}

}  // namespace wendloft
