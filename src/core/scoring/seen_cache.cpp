#include "core/scoring/seen_cache.hpp"

#include "core/scoring/combine_scores.hpp"
#include "core/vision/dhash.hpp"

namespace wendloft {
namespace {

SeenEntry* first_near(std::vector<SeenEntry>& cache, std::uint64_t hash) {
  for (SeenEntry& entry : cache)
    if (hash_distance(entry.hash, hash) <= SEEN_HASH_TOLERANCE) return &entry;
  return nullptr;
}

bool new_result_wins(const SeenEntry& entry, const EffectiveSettings& settings, const Stage1Result& stage1,
                     const Stage2Result& stage2, bool settled) {
  if (!settled && entry.settled) return false;
  if (settled && !entry.settled) return true;
  if (stage2.present != entry.stage2.present) return stage2.present;
  const double stored = combine_scores(settings, entry.stage1, entry.stage2, false).score;
  const double offered = combine_scores(settings, stage1, stage2, false).score;
  return !(stored > offered);
}

}  // namespace

SeenEntry* seen_cache_find(std::vector<SeenEntry>& cache, std::uint64_t hash, std::int64_t now) {
  SeenEntry* entry = first_near(cache, hash);
  if (entry != nullptr) entry->last_seen = now;
  return entry;
}

void seen_cache_update(std::vector<SeenEntry>& cache, const EffectiveSettings& settings, std::uint64_t hash,
                       const Stage1Result& stage1, const Stage2Result& stage2, bool settled, std::int64_t now) {
  if (SeenEntry* entry = first_near(cache, hash)) {
    entry->last_seen = now;
    if (new_result_wins(*entry, settings, stage1, stage2, settled)) {
      entry->stage1 = stage1;
      entry->stage2 = stage2;
      entry->settled = settled;
    }
    return;
  }
  if (cache.size() >= SEEN_CACHE_CAPACITY) cache.erase(cache.begin());
  cache.push_back(SeenEntry{hash, now, stage1, stage2, settled, false});
}

}  // namespace wendloft
