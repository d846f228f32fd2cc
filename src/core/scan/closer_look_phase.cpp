// The closer-look phase of the scan tick: the queued regions with the highest
// first-stage scores get the second-stage model, within the per-tick cap and
// the per-minute budget; each result sets its place's back-off and neutral memory.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/log/log.hpp"
#include "core/scan/tick_stages.hpp"
#include "core/scoring/combine_scores.hpp"
#include "core/scoring/region_log.hpp"
#include "core/scoring/region_slots.hpp"
#include "core/scoring/seen_cache.hpp"

namespace wendloft {

namespace {

void count_cue(ScanStats& stats, RegionCue cue) {
  switch (cue) {
    case RegionCue::marqo: stats.cueMarqo += 1; break;
    case RegionCue::skin: stats.cueSkin += 1; break;
    case RegionCue::window: stats.cueWindow += 1; break;
    case RegionCue::always: stats.cueAlways += 1; break;
    case RegionCue::tessarn_vision: stats.cueVision += 1; break;
    case RegionCue::none: break;
  }
}

// The closer look cannot run at all: no queued region would ever leave the queue.
bool phase_blocked(const TickRecord& tick, const ScannerState& state) {
  return tick.settings.stage2_mode == Stage2Mode::off || state.models.stage2_error ||
         tick.settings.stage2_per_minute == 0;
}

bool budget_left(const ScannerState& state, const EffectiveSettings& settings) {
  return state.stage2_runs_this_tick < state.stage2_tick_cap &&
         state.stage2_run_times.size() < settings.stage2_per_minute;
}

void finish_without_look(TickRecord& tick, ScannerState& state, const RegionCandidate& candidate) {
  BestImage scored;
  score_region(scoring_context(tick, state), candidate, true, tick.now, scored);
  if (scored.score > 0) offer_image(tick, scored);
}

void record_look(TickRecord& tick, ScannerState& state, const RegionCandidate& candidate, const Stage2Result& look) {
  const EffectiveSettings& settings = tick.settings;
  state.stats.stage2Runs += 1;
  count_cue(state.stats, candidate.cue);
  const RegionScore score = combine_scores(settings, candidate.stage1, look, false);
  if (score.overruled) state.stats.overruled += 1;
  if (candidate.hash)
    seen_cache_update(state.seen_cache, settings, *candidate.hash, candidate.stage1, look, true, tick.now);

  RegionSlot& slot = region_slot_update(state.region_slots, candidate.display, candidate.rectangle, tick.now);
  slot.pending = false;
  apply_backoff(slot, score.score, settings.urgent);
  if (marqo_class_score(settings, candidate.stage1).score > 0) {
    slot.neutral_state = settings.neutral_overrules && look.neutral >= settings.neutral_overrules_from ? 1 : 0;
    slot.neutral_at = tick.now;
  }
  const ModelSlot model = state.models.stage2_slot;
  if (settings.log_regions) {
    log_line_owned(region_log_line(candidate.stage1, look, model, score.overruled, score.cue_score, candidate.skin,
                                   candidate.cue, score.score));
  }
  offer_image(tick, image_of(candidate.display, candidate.rectangle, score,
                             image_log_text(candidate.stage1, look, model, score.overruled, score.cue_score)));
}

void look_closer(TickRecord& tick, ScannerState& state, const QueuedCandidate& queued) {
  const ModelSlot model = state.models.stage2_slot;
  ModelSession* session = load_model(state.models, state.stats, model, tick.now);
  if (session == nullptr) {
    finish_without_look(tick, state, queued.candidate);
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  const std::uint32_t side = queued.input_side;
  auto values = run_model(*session, queued.input.data(), queued.input.size(), std::size_t{side} * 4,
                          CropBox{0, 0, side, side});
  state.stats.stage2Ms +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (!values) {
    log_line_owned(fmt::format("model-run-failed {} {}", slot_info(model).name,
                               log_text(first_characters(values.error(), 120))));
    finish_without_look(tick, state, queued.candidate);
    return;
  }
  const std::optional<Stage2Result> look = stage2_from_outputs(model, *values);
  if (!look) {
    finish_without_look(tick, state, queued.candidate);
    return;
  }
  record_look(tick, state, queued.candidate, *look);
}

}  // namespace

void run_closer_looks(TickRecord& tick, ScannerState& state) {
  std::vector<QueuedCandidate>& queue = state.stage2_queue;
  std::stable_sort(queue.begin(), queue.end(), [](const QueuedCandidate& a, const QueuedCandidate& b) {
    return a.candidate.stage1.score > b.candidate.stage1.score;
  });
  while (!queue.empty() && !phase_blocked(tick, state) && budget_left(state, tick.settings)) {
    state.stage2_runs_this_tick += 1;
    state.stage2_run_times.push_back(tick.now);
    const QueuedCandidate queued = std::move(queue.front());
    queue.erase(queue.begin());
    look_closer(tick, state, queued);
  }
  if (!phase_blocked(tick, state)) return;
  // Mode off, a failed load or no budget at all: score what waits from its first stage alone.
  std::vector<QueuedCandidate> waiting = std::move(queue);
  queue.clear();
  for (const QueuedCandidate& queued : waiting) finish_without_look(tick, state, queued.candidate);
}

}  // namespace wendloft
