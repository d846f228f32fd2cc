#pragma once
// Screen places remembered across ticks for the closer look's back-off and neutral memory.
#include <cstdint>
#include <vector>

#include "core/scoring/region_types.hpp"

namespace wendloft {

// Same display, and the overlap is more than 49 % of the union (integer percent).
bool same_place(std::uint64_t display_a, const RegionRect& a, std::uint64_t display_b, const RegionRect& b);

// The first slot at the same place, moved to the new rectangle; else a new slot
// (dropping the oldest of 16). The reference holds until the list next changes.
RegionSlot& region_slot_update(std::vector<RegionSlot>& slots, std::uint64_t display, const RegionRect& rectangle,
                               std::int64_t now);

// The first slot at the same place, or nullptr; the list is left alone.
const RegionSlot* find_region_slot(const std::vector<RegionSlot>& slots, std::uint64_t display,
                                   const RegionRect& rectangle);

// After a score: an urgent place waits 60 s; one below 0.3 waits 10, 20, 40, then 60 s; others not at all.
void apply_backoff(RegionSlot& slot, double score, double urgent);

}  // namespace wendloft
