#pragma once
// The region loop of one analysed display.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/capture/captured_frame.hpp"
#include "core/scan/tick_record.hpp"
#include "core/vision/photo_regions.hpp"

namespace wendloft {

struct RegionPassResult {
  bool regions_left = false;   // a region still waits for a first-stage run
  double first_stage_ms = 0;   // spent in first-stage runs
};

// Looks at the display's regions in order (largest first): answers images seen
// before from the seen cache, runs the first stage on at most 3 of them, and
// either queues a region for the closer look or scores it at once. Every scored
// region is offered as the tick's best image.
RegionPassResult look_at_regions(TickRecord& tick, ScannerState& state, std::size_t display,
                                 const CapturedFrame& image, std::uint32_t level,
                                 const std::vector<PhotoRegion>& regions);

}  // namespace wendloft
