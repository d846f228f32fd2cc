#include "core/scoring/score_region.hpp"

#include "core/log/log.hpp"
#include "core/scoring/combine_scores.hpp"
#include "core/scoring/region_log.hpp"
#include "core/scoring/region_slots.hpp"
#include "core/scoring/seen_cache.hpp"

namespace wendloft {

bool recent_neutral_at(const ScoringContext& context, std::uint64_t display, const RegionRect& rectangle,
                       std::int64_t now) {
  if (!closer_look_in_use(context)) return false;
  const RegionSlot* slot = find_region_slot(context.region_slots, display, rectangle);
  return slot != nullptr && slot->neutral_state == 1 && now - slot->neutral_at <= 30'000;
}

RegionScore score_region(ScoringContext context, const RegionCandidate& region, bool after_closer_look,
                         std::int64_t now, BestImage& best) {
  const bool recent_neutral = recent_neutral_at(context, region.display, region.rectangle, now);
  const RegionScore result =
      combine_scores(context.settings, region.stage1, Stage2Result{}, recent_neutral && !after_closer_look);
  if (region.hash)
    seen_cache_update(context.seen_cache, context.settings, *region.hash, region.stage1, Stage2Result{}, true, now);

  context.stats.closerSkipped += 1;
  if (result.overruled) context.stats.standIns += 1;

  RegionSlot& slot = region_slot_update(context.region_slots, region.display, region.rectangle, now);
  slot.pending = false;
  std::string remark = " closer-look=skipped";
  if (result.overruled) remark += " stand-in=1";
  else apply_backoff(slot, result.score, context.settings.urgent);

  if (context.settings.log_regions) {
    log_line_owned(region_log_line(region.stage1, std::nullopt, context.closer_slot, result.overruled,
                                   result.cue_score, region.skin, region.cue, result.score) +
                   remark);
  }
  if (result.score > best.score) {
    best.score = result.score;
    best.category = result.category;
    best.source = result.source;
    best.agreement = result.agreement;
    best.looks = result.looks;
    best.text = image_log_text(region.stage1, std::nullopt, context.closer_slot, result.overruled, result.cue_score) +
                remark;
    best.display = region.display;
    best.rectangle = region.rectangle;
  }
  return result;
}

}  // namespace wendloft
