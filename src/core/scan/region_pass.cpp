// The region loop of one analysed display: each photo region's hash, the seen
// cache, the first stage within 3 runs a display, the cue for a closer look, and
// the queue of regions waiting for one (at most 8).
#include "core/scan/region_pass.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "core/scan/closer_look_input.hpp"
#include "core/scan/tick_stages.hpp"
#include "core/scoring/closer_look.hpp"
#include "core/scoring/combine_scores.hpp"
#include "core/scoring/region_log.hpp"
#include "core/scoring/region_slots.hpp"
#include "core/scoring/seen_cache.hpp"
#include "core/vision/dhash.hpp"

namespace wendloft {

namespace {

constexpr int FIRST_STAGE_RUNS_PER_DISPLAY = 3;

RegionRect rect_of(const PhotoRegion& region) {
  const auto side = [](std::int32_t v) { return static_cast<std::uint32_t>(std::max(v, 0)); };
  return RegionRect{side(region.x), side(region.y), side(region.width), side(region.height)};
}

// The part of the image under the region (clipped to it).
ImageView region_view(const ImageView& image, const RegionRect& r) {
  if (r.x >= image.width || r.y >= image.height || !image.fits()) return ImageView{};
  const std::size_t start = std::size_t{r.y} * image.stride + std::size_t{r.x} * 4;
  return ImageView{image.bytes.subspan(start), std::min(r.width, image.width - r.x),
                   std::min(r.height, image.height - r.y), image.stride};
}

// One display's pass over its regions.
class DisplayPass {
 public:
  DisplayPass(TickRecord& tick, ScannerState& state, std::size_t display, const CapturedFrame& image,
              std::uint32_t level)
      : tick_(tick), state_(state), settings_(tick.settings), display_(display), image_(image), level_(level) {}

  // Returns false when the display still has regions that wait for a first-stage run.
  bool look_at(const std::vector<PhotoRegion>& regions) {
    for (const PhotoRegion& region : regions) {
      if (!look_at(region)) return false;
    }
    return true;
  }
  double first_stage_ms() const { return first_stage_ms_; }

 private:
  ImageView view() const { return packed_view(image_.bytes, image_.width, image_.height); }
  bool closer_look_in_use() const {
    return settings_.stage2_mode != Stage2Mode::off && !state_.models.stage2_error;
  }

  bool look_at(const PhotoRegion& region) {
    const RegionRect rect = rect_of(region);
    const bool photo = !region.from_window;
    const std::uint64_t hash = dhash64(region_view(view(), rect));
    const bool recent_neutral = recent_neutral_at(scoring_context(tick_, state_), display_, rect, tick_.now);

    bool rescoring = false;  // a settled first-stage answer that the closer look may still overrule
    if (photo) {
      if (SeenEntry* seen = seen_cache_find(state_.seen_cache, hash, tick_.now)) {
        rescoring = seen->settled && !seen->stage2.present && closer_look_in_use() && !seen->marked &&
                    !recent_neutral && settings_.neutral_overrules &&
                    marqo_class_score(settings_, seen->stage1).score > 0;
        if (!rescoring) {
          state_.stats.seenHits += 1;
          if (seen->settled) answer_from_cache(*seen, rect, recent_neutral);
          return true;
        }
      }
    }

    if (first_stage_runs_ >= FIRST_STAGE_RUNS_PER_DISPLAY) return false;
    ++first_stage_runs_;
    if (rescoring) {
      if (SeenEntry* seen = seen_cache_find(state_.seen_cache, hash, tick_.now)) seen->marked = true;
    }
    const double marqo_before = state_.stats.marqoMs;
    const std::optional<Stage1Result> stage1 = closer_look(
        FirstStageContext{state_.models, state_.capture.outputs, state_.stats, settings_, tick_.now}, display_, rect,
        level_);
    first_stage_ms_ += state_.stats.marqoMs - marqo_before;
    if (!stage1) return true;
    state_.stats.regionsScored += 1;
    const RegionScore alone = combine_scores(settings_, *stage1, Stage2Result{}, recent_neutral);

    const float skin = settings_.stage2_mode == Stage2Mode::flags || settings_.log_regions ? skin_share(view(), rect) : 0;
    const RegionCue cue = choose_cue(region, rect, *stage1, skin, recent_neutral);
    RegionCandidate candidate{photo ? std::optional(hash) : std::nullopt, display_, rect, *stage1, skin, cue};
    if (cue != RegionCue::none && queue(candidate, rescoring)) return true;
    finish_at_once(candidate, alone);
    return true;
  }

  void answer_from_cache(const SeenEntry& seen, const RegionRect& rect, bool recent_neutral) {
    const bool closer = seen.stage2.present;
    const RegionScore score = combine_scores(settings_, seen.stage1, seen.stage2, !closer && recent_neutral);
    std::string text = image_log_text(seen.stage1, closer ? std::optional(seen.stage2) : std::nullopt,
                                      state_.models.stage2_slot, score.overruled, score.cue_score);
    if (!closer && score.overruled) text += " stand-in=1";
    offer_image(tick_, image_of(display_, rect, score, std::move(text)));
  }

  RegionCue vision_cue(const Stage1Result& stage1) const {
    return settings_.neutral_overrules && marqo_class_score(settings_, stage1).score > 0 ? RegionCue::tessarn_vision
                                                                                         : RegionCue::none;
  }

  // A gate was reached: the place's back-off and pending look decide.
  RegionCue gated(RegionCue cue, bool shortcut, const RegionRect& rect, const Stage1Result& stage1,
                  bool recent_neutral) {
    const RegionSlot& slot = region_slot_update(state_.region_slots, display_, rect, tick_.now);
    if (shortcut && !settings_.backoff_marqo_hits && !slot.urgent_hit) return cue;
    if (slot.pending) return recent_neutral ? RegionCue::none : vision_cue(stage1);
    const bool in_backoff = tick_.now - slot.queued_at < slot.backoff_ms;
    if (!in_backoff) return cue;
    return recent_neutral ? RegionCue::none : vision_cue(stage1);
  }

  RegionCue choose_cue(const PhotoRegion& region, const RegionRect& rect, const Stage1Result& stage1, float skin,
                       bool recent_neutral) {
    if (!closer_look_in_use()) return RegionCue::none;
    if (settings_.stage2_mode == Stage2Mode::always) return region.from_window ? RegionCue::window : RegionCue::always;
    RegionCue cue = RegionCue::none;
    if (stage1.score >= settings_.marqo_gate) {
      cue = gated(RegionCue::marqo, true, rect, stage1, recent_neutral);
    } else if (skin >= settings_.skin_gate) {
      cue = gated(RegionCue::skin, false, rect, stage1, recent_neutral);
    } else {
      cue = recent_neutral ? RegionCue::none : vision_cue(stage1);
    }
    if (region.from_window && (cue == RegionCue::marqo || cue == RegionCue::skin)) cue = RegionCue::window;
    return cue;
  }

  // Queues the region for a closer look; false when its input cannot be made.
  bool queue(const RegionCandidate& candidate, bool rescoring) {
    const std::uint32_t side = slot_info(state_.models.stage2_slot).input_size;
    auto input = closer_look_input(*state_.capture.outputs, display_, candidate.rectangle, level_, side);
    if (!input) return false;
    if (candidate.hash) {
      seen_cache_update(state_.seen_cache, settings_, *candidate.hash, candidate.stage1, Stage2Result{}, false,
                        tick_.now);
      if (rescoring) {
        if (SeenEntry* seen = seen_cache_find(state_.seen_cache, *candidate.hash, tick_.now)) seen->settled = false;
      }
    }
    RegionSlot& slot = region_slot_update(state_.region_slots, display_, candidate.rectangle, tick_.now);
    slot.queued_at = tick_.now;
    slot.pending = true;

    std::vector<QueuedCandidate>& queue = state_.stage2_queue;
    if (candidate.hash && std::any_of(queue.begin(), queue.end(), [&](const QueuedCandidate& queued) {
          return queued.candidate.hash == candidate.hash;
        })) {
      return true;
    }
    queue.push_back(QueuedCandidate{candidate, std::move(*input), side});
    if (queue.size() > STAGE2_QUEUE_CAPACITY) {
      const auto lowest = std::min_element(queue.begin(), queue.end(), [](const auto& a, const auto& b) {
        return a.candidate.stage1.score < b.candidate.stage1.score;
      });
      const RegionCandidate dropped = lowest->candidate;
      queue.erase(lowest);
      BestImage scored;
      score_region(scoring_context(tick_, state_), dropped, false, tick_.now, scored);
      if (scored.score > 0) offer_image(tick_, scored);
    }
    return true;
  }

  void finish_at_once(const RegionCandidate& candidate, const RegionScore& score) {
    if (candidate.hash)
      seen_cache_update(state_.seen_cache, settings_, *candidate.hash, candidate.stage1, Stage2Result{}, true,
                        tick_.now);
    const std::string remark = score.overruled ? " stand-in=1" : "";
    if (score.overruled) state_.stats.standIns += 1;
    if (settings_.log_regions) {
      log_line_owned(region_log_line(candidate.stage1, std::nullopt, state_.models.stage2_slot, score.overruled,
                                     score.cue_score, candidate.skin, candidate.cue, score.score) +
                     remark);
    }
    offer_image(tick_, image_of(display_, candidate.rectangle, score,
                                image_log_text(candidate.stage1, std::nullopt, state_.models.stage2_slot,
                                               score.overruled, score.cue_score) +
                                    remark));
  }

  TickRecord& tick_;
  ScannerState& state_;
  const EffectiveSettings& settings_;
  std::size_t display_;
  const CapturedFrame& image_;
  std::uint32_t level_;
  int first_stage_runs_ = 0;
  double first_stage_ms_ = 0;
};

}  // namespace

RegionPassResult look_at_regions(TickRecord& tick, ScannerState& state, std::size_t display,
                                 const CapturedFrame& image, std::uint32_t level,
                                 const std::vector<PhotoRegion>& regions) {
  DisplayPass pass(tick, state, display, image, level);
  const bool all_seen = pass.look_at(regions);
  return RegionPassResult{!all_seen, pass.first_stage_ms()};
}

}  // namespace wendloft
