#pragma once
// The first-stage model's look at one photo region, on a sharp copy of it.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/capture/capture_output.hpp"
#include "core/effective/effective_settings.hpp"
#include "core/onnx/model_session.hpp"
#include "core/scoring/region_types.hpp"
#include "core/stats/scan_stats.hpp"

namespace wendloft {

// The scanner state that the first stage works on.
struct FirstStageContext {
  ModelSessions& models;
  std::optional<std::vector<CaptureOutput>>& outputs;
  ScanStats& stats;
  const EffectiveSettings& settings;
  std::int64_t now = 0;  // the tick's time, for the model's last-use stamp
};

struct CropAtLevel {
  std::uint32_t level = 0;
  RegionRect rectangle;
  bool operator==(const CropAtLevel&) const = default;
};

// The coarsest mip level at which the region's longer side is still at least
// `side` pixels (at most `mip_levels` − 1), and the region moved there from the
// analysis level.
CropAtLevel crop_for_side(const RegionRect& region, std::uint32_t analysis_level, std::uint32_t mip_levels,
                          std::uint32_t side);

// The first-stage result of a region given in analysis-image pixels, or none
// (no model, no frame, a failed copy or run, no output).
std::optional<Stage1Result> closer_look(FirstStageContext context, std::size_t display, const RegionRect& region,
                                        std::uint32_t analysis_level);

// Reads the first-stage outputs: [0] the score; with 5 or more values and the
// vision cues on, [2], [3] and [4] the swimwear, underwear and revealing cues.
Stage1Result stage1_from_outputs(const std::vector<float>& values, bool tessarn_vision);

}  // namespace wendloft
