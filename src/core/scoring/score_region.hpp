#pragma once
// Scores a region that gets no closer look this tick, from its first stage alone.
#include <cstdint>
#include <vector>

#include "core/effective/effective_settings.hpp"
#include "core/onnx/model_slot.hpp"
#include "core/scoring/region_types.hpp"
#include "core/stats/scan_stats.hpp"

namespace wendloft {

// The scanner state that region scoring works on.
struct ScoringContext {
  const EffectiveSettings& settings;
  bool closer_look_failed;  // the closer-look model has a recorded load failure
  ModelSlot closer_slot;    // the chosen closer-look model
  std::vector<RegionSlot>& region_slots;
  std::vector<SeenEntry>& seen_cache;
  ScanStats& stats;
};

// The closer look is in use: its mode is not off and its model did not fail to load.
inline bool closer_look_in_use(const ScoringContext& context) {
  return context.settings.stage2_mode != Stage2Mode::off && !context.closer_look_failed;
}

// A closer look for the same place called it neutral within the last 30,000 ms.
bool recent_neutral_at(const ScoringContext& context, std::uint64_t display, const RegionRect& rectangle,
                       std::int64_t now);

// Records the first-stage result in the seen cache and the region's slot, counts
// it, logs it when region logging is on, and makes it the best image when it
// beats `best`. Returns the region's score.
RegionScore score_region(ScoringContext context, const RegionCandidate& region, bool after_closer_look,
                         std::int64_t now, BestImage& best);

}  // namespace wendloft
