// The frame of a scan tick: the housekeeping before the displays are looked at
// and the bookkeeping after the decision.
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/capture/init_capture.hpp"
#include "core/log/log.hpp"
#include "core/scan/tick_stages.hpp"
#include "core/time/unix_time.hpp"

namespace wendloft {

namespace {

constexpr std::int64_t FIRST_STAGE_KEEP_MS = 180'000;
constexpr std::int64_t SEEN_ENTRY_KEEP_MS = 600'000;
constexpr std::int64_t REGION_SLOT_KEEP_MS = 120'000;
constexpr std::int64_t RUN_TIME_KEEP_MS = 60'000;

ModelSlot closer_slot_of(Stage2Model model) {
  return model == Stage2Model::mobilenet ? ModelSlot::mobilenet : ModelSlot::freepik;
}

void note_pipeline(const EffectiveSettings& settings, ScannerState& state) {
  if (same_pipeline(settings, state.pipeline)) return;
  state.pipeline = settings;
  state.stats.pipeline = pipeline_line(settings);
  log_line_owned("pipeline " + state.stats.pipeline);
}

// Cached scores belong to one closer-look model.
void choose_closer_look_model(const EffectiveSettings& settings, ScannerState& state) {
  const ModelSlot slot = closer_slot_of(settings.stage2_model);
  if (slot != state.models.stage2_slot) {
    state.models.stage2_slot = slot;
    state.models.stage2_session.reset();
    state.models.stage2_error.reset();
  }
  const std::string name(stage2_model_word(settings.stage2_model));
  if (state.seen_model != name) {
    state.seen_cache.clear();
    state.seen_model = name;
  }
}

void refresh_display_list(TickRecord& tick, ScannerState& state) {
  if (!capture_init_due(state.capture, tick.now)) return;
  const std::size_t count = init_capture(state.capture, tick.services.displays, tick.now);
  reset_display_lists(state, count);
  state.stats.outputs = count;
}

void unload_idle_models(TickRecord& tick, ScannerState& state) {
  ModelSessions& models = state.models;
  if (models.marqo_session && tick.now - models.marqo_used_at > FIRST_STAGE_KEEP_MS) models.marqo_session.reset();
  if (models.stage2_session && tick.now - models.stage2_used_at > tick.settings.keep_loaded_ms)
    models.stage2_session.reset();
}

template <class T, class Old>
void drop_if(std::vector<T>& items, Old old) {
  items.erase(std::remove_if(items.begin(), items.end(), old), items.end());
}

void prune(TickRecord& tick, ScannerState& state) {
  const std::int64_t now = tick.now;
  drop_if(state.seen_cache, [now](const SeenEntry& e) { return now - e.last_seen > SEEN_ENTRY_KEEP_MS; });
  drop_if(state.region_slots, [now](const RegionSlot& s) { return now - s.last_seen > REGION_SLOT_KEEP_MS; });
  drop_if(state.stage2_run_times, [now](std::int64_t at) { return now - at >= RUN_TIME_KEEP_MS; });
}

std::string model_state(const std::optional<ModelSession>& session, const std::optional<std::string>& error) {
  if (error) return fmt::format("failed ({})", *error);
  return session ? "loaded" : "idle";
}

}  // namespace

std::uint64_t stage2_tick_cap(std::uint64_t per_minute, std::int64_t interval_ms) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t interval = interval_ms > 0 ? static_cast<std::uint64_t>(interval_ms) : 0;
  std::uint64_t cap = 0;
  if (per_minute != 0 && interval > max / per_minute) {
    cap = max / 60'000 + 1;  // the product is beyond 64 bits
  } else {
    const std::uint64_t product = per_minute * interval;
    cap = product / 60'000 + (product % 60'000 != 0 ? 1 : 0);
  }
  return std::max<std::uint64_t>(2, cap);
}

std::int64_t confirmation_window_ms(std::int64_t interval_ms) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const std::int64_t interval = std::max<std::int64_t>(interval_ms, 0);
  if (interval > (max - 1'000) / 5 * 2) return max;
  return interval / 2 * 5 + (interval % 2) * 5 / 2 + 1'000;  // interval × 5 / 2 without overflowing on the way
}

ScoringContext scoring_context(TickRecord& tick, ScannerState& state) {
  return ScoringContext{tick.settings,       state.models.stage2_error.has_value(), state.models.stage2_slot,
                        state.region_slots, state.seen_cache,                      state.stats};
}

void begin_tick(TickRecord& tick, ScannerState& state) {
  state.stats.ticks += 1;
  note_pipeline(tick.settings, state);
  choose_closer_look_model(tick.settings, state);
  state.stage2_tick_cap = stage2_tick_cap(tick.settings.stage2_per_minute, tick.interval);
  refresh_display_list(tick, state);
  unload_idle_models(tick, state);
  prune(tick, state);
  state.scoring = tick.settings;
  state.stats.neutralRule =
      tick.settings.neutral_overrules ? fmt::format("{:.2f}", tick.settings.neutral_overrules_from) : "off";
  state.stage2_runs_this_tick = 0;
}

void wrap_up(TickRecord& tick, ScannerState& state, std::string_view remark) {
  state.last_summary = tick.best.description + std::string(remark);
  state.stats.healthy = record_capture_health(state.capture);
  state.stats.lastScanAt = format_utc_ms(tick.now);
  const std::string closer = tick.settings.stage2_mode == Stage2Mode::off
                                 ? "off"
                                 : model_state(state.models.stage2_session, state.models.stage2_error);
  state.stats.model =
      fmt::format("photos {}, closer look ({}) {}", model_state(state.models.marqo_session, state.models.marqo_error),
                  slot_info(state.models.stage2_slot).name, closer);
}

}  // namespace wendloft
