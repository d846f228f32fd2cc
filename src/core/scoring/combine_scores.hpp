#pragma once
// Turns model outputs into one region score with a category and an agreement.
#include <optional>
#include <span>
#include <string_view>

#include "core/effective/effective_settings.hpp"
#include "core/onnx/model_slot.hpp"
#include "core/scoring/region_types.hpp"

namespace wendloft {

struct CueScore {
  double score = 0;
  std::optional<std::string_view> name;  // "revealing", "underwear" or "swimwear"; none without cues
};

// The vision cues mapped onto the scale between digest and urgent, never reaching urgent.
CueScore marqo_class_score(const EffectiveSettings& settings, const Stage1Result& stage1);

RegionScore combine_scores(const EffectiveSettings& settings, const Stage1Result& stage1, const Stage2Result& stage2,
                           bool recent_neutral);

// The closer-look outputs of `slot` as four class scores; none when there are too few.
std::optional<Stage2Result> stage2_from_outputs(ModelSlot slot, std::span<const float> values);

}  // namespace wendloft
