#include "core/scoring/closer_look.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "core/capture/frame_reads.hpp"
#include "core/log/log.hpp"
#include "core/scoring/region_log.hpp"

namespace wendloft {

CropAtLevel crop_for_side(const RegionRect& region, std::uint32_t analysis_level, std::uint32_t mip_levels,
                          std::uint32_t side) {
  const std::uint64_t longer = std::max(region.width, region.height);
  const std::uint64_t at_full =
      std::min<std::uint64_t>(analysis_level >= 32 ? std::numeric_limits<std::uint32_t>::max() : longer << analysis_level,
                              std::numeric_limits<std::uint32_t>::max());
  const std::uint32_t last = mip_levels == 0 ? 0 : mip_levels - 1;
  std::uint32_t level = 0;
  while (level < last && (at_full >> (level + 1)) >= side) ++level;

  CropAtLevel crop{level, region};
  const auto to_u32 = [](std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
  };
  if (analysis_level >= level) {
    const std::uint32_t shift = analysis_level - level;
    crop.rectangle = {to_u32(std::uint64_t{region.x} << shift), to_u32(std::uint64_t{region.y} << shift),
                      to_u32(std::uint64_t{region.width} << shift), to_u32(std::uint64_t{region.height} << shift)};
  } else {
    const std::uint32_t shift = level - analysis_level;
    const std::uint64_t unit = std::uint64_t{1} << shift;
    const std::uint64_t x = region.x >> shift;
    const std::uint64_t y = region.y >> shift;
    const std::uint64_t right = std::max((std::uint64_t{region.x} + region.width + unit - 1) >> shift, x + 1);
    const std::uint64_t bottom = std::max((std::uint64_t{region.y} + region.height + unit - 1) >> shift, y + 1);
    crop.rectangle = {to_u32(x), to_u32(y), to_u32(right - x), to_u32(bottom - y)};
  }
  return crop;
}

Stage1Result stage1_from_outputs(const std::vector<float>& values, bool tessarn_vision) {
  Stage1Result result;
  if (values.empty()) return result;
  result.score = values[0];
  if (values.size() >= 5 && tessarn_vision) {
    result.has_cues = true;
    result.swimwear = values[2];
    result.underwear = values[3];
    result.revealing = values[4];
  }
  return result;
}

std::optional<Stage1Result> closer_look(FirstStageContext context, std::size_t display, const RegionRect& region,
                                        std::uint32_t analysis_level) {
  if (context.models.marqo_error || !context.outputs || display >= context.outputs->size()) return std::nullopt;
  const CaptureOutput& output = (*context.outputs)[display];
  if (!output.frame_texture) return std::nullopt;
  const CropAtLevel crop =
      crop_for_side(region, analysis_level, output.mip_levels, slot_info(ModelSlot::marqo).input_size);

  if (load_model(context.models, context.stats, ModelSlot::marqo, context.now) == nullptr) return std::nullopt;
  const auto started = std::chrono::steady_clock::now();
  const auto add_time = [&] {
    context.stats.marqoMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  };
  auto copy = copy_region_rotated(*context.outputs, display, crop.level,
                                  CaptureRegion{crop.rectangle.x, crop.rectangle.y, crop.rectangle.width,
                                                crop.rectangle.height});
  if (!copy) {
    add_time();
    return std::nullopt;
  }
  ModelSession* session = load_model(context.models, context.stats, ModelSlot::marqo, context.now);
  if (session == nullptr) {
    add_time();
    return std::nullopt;
  }
  auto values = run_model(*session, copy->bytes.data(), copy->bytes.size(), std::size_t{copy->width} * 4,
                          CropBox{0, 0, copy->width, copy->height});
  add_time();
  if (!values) {
    log_line_owned(fmt::format("model-run-failed Marqo {}", log_text(first_characters(values.error(), 120))));
    return std::nullopt;
  }
  if (values->empty()) return std::nullopt;
  return stage1_from_outputs(*values, context.settings.tessarn_vision);
}

}  // namespace wendloft
