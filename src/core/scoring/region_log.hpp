#pragma once
// The per-image texts of the scanner's log and its findings.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/onnx/model_slot.hpp"
#include "core/scoring/region_types.hpp"

namespace wendloft {

// "image marqo=0.42[ tessarn-vision=s/u/r][ freepik=n/l/m/h][ overruled=c]"
std::string image_log_text(const Stage1Result& stage1, const std::optional<Stage2Result>& stage2,
                           ModelSlot closer_slot, bool overruled, double cue_score);

// "region marqo=... skin=0.12 cue=marqo score=0.36"
std::string region_log_line(const Stage1Result& stage1, const std::optional<Stage2Result>& stage2,
                            ModelSlot closer_slot, bool overruled, double cue_score, float skin, RegionCue cue,
                            double score);

// The first `count` characters (scalar values) of UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count);

}  // namespace wendloft
