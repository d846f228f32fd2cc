#pragma once
// Images scored recently, found again by difference hash (at most 4 bits apart).
#include <cstdint>
#include <vector>

#include "core/effective/effective_settings.hpp"
#include "core/scoring/region_types.hpp"

namespace wendloft {

inline constexpr int SEEN_HASH_TOLERANCE = 4;

// The first entry within the tolerance, its last_seen stamped with `now`; nullptr without one.
SeenEntry* seen_cache_find(std::vector<SeenEntry>& cache, std::uint64_t hash, std::int64_t now);

// Records a result for an image: a settled result replaces one still waiting, a
// closer look replaces a first stage alone, otherwise the higher score wins. A
// new image drops the oldest entry when the cache is full.
void seen_cache_update(std::vector<SeenEntry>& cache, const EffectiveSettings& settings, std::uint64_t hash,
                       const Stage1Result& stage1, const Stage2Result& stage2, bool settled, std::int64_t now);

}  // namespace wendloft
