#include "core/scoring/region_slots.hpp"

#include <algorithm>

namespace wendloft {
namespace {

RegionRect rect_of(const RegionSlot& slot) { return {slot.x, slot.y, slot.width, slot.height}; }

}  // namespace

bool same_place(std::uint64_t display_a, const RegionRect& a, std::uint64_t display_b, const RegionRect& b) {
  if (display_a != display_b) return false;
  const std::uint64_t left = std::max(a.x, b.x);
  const std::uint64_t top = std::max(a.y, b.y);
  const std::uint64_t right = std::min(std::uint64_t{a.x} + a.width, std::uint64_t{b.x} + b.width);
  const std::uint64_t bottom = std::min(std::uint64_t{a.y} + a.height, std::uint64_t{b.y} + b.height);
  const std::uint64_t intersection = right > left && bottom > top ? (right - left) * (bottom - top) : 0;
  const std::uint64_t union_area =
      std::uint64_t{a.width} * a.height + std::uint64_t{b.width} * b.height - intersection;
  if (union_area == 0) return false;
  return intersection * 100 / union_area > 49;
}

const RegionSlot* find_region_slot(const std::vector<RegionSlot>& slots, std::uint64_t display,
                                   const RegionRect& rectangle) {
  for (const RegionSlot& slot : slots)
    if (same_place(slot.display, rect_of(slot), display, rectangle)) return &slot;
  return nullptr;
}

RegionSlot& region_slot_update(std::vector<RegionSlot>& slots, std::uint64_t display, const RegionRect& rectangle,
                               std::int64_t now) {
  for (RegionSlot& slot : slots) {
    if (same_place(slot.display, rect_of(slot), display, rectangle)) {
      slot.x = rectangle.x;
      slot.y = rectangle.y;
      slot.width = rectangle.width;
      slot.height = rectangle.height;
      slot.last_seen = now;
      return slot;
    }
  }
  if (slots.size() >= REGION_SLOT_CAPACITY) slots.erase(slots.begin());
  RegionSlot slot;
  slot.display = display;
  slot.x = rectangle.x;
  slot.y = rectangle.y;
  slot.width = rectangle.width;
  slot.height = rectangle.height;
  slot.last_seen = now;
  slots.push_back(slot);
  return slots.back();
}

void apply_backoff(RegionSlot& slot, double score, double urgent) {
  slot.urgent_hit = score >= urgent;
  if (score >= urgent) slot.backoff_ms = 60'000;
  else if (score < 0.3) slot.backoff_ms = std::min<std::int64_t>(std::max<std::int64_t>(2 * slot.backoff_ms, 10'000), 60'000);
  else slot.backoff_ms = 0;
}

}  // namespace wendloft
