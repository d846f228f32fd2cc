#include "core/scoring/combine_scores.hpp"

#include <algorithm>

namespace wendloft {

std::string_view cue_word(RegionCue cue) {
  switch (cue) {
    case RegionCue::marqo: return "marqo";
    case RegionCue::skin: return "skin";
    case RegionCue::window: return "window";
    case RegionCue::always: return "always";
    case RegionCue::tessarn_vision: return "tessarn-vision";
    case RegionCue::none: break;
  }
  return "none";
}

CueScore marqo_class_score(const EffectiveSettings& settings, const Stage1Result& stage1) {
  if (!stage1.has_cues) return {};
  const double digest = settings.digest;
  const double urgent = settings.urgent;
  const auto mapped = [&](double x, const CutoffPair& pair) {
    const double lo = pair.review;
    const double hi = pair.urgent;
    return std::min(digest + (urgent - digest) * (x - lo) / (hi - lo), urgent - 0.01);
  };
  const auto cue = [&](float value, const std::optional<CutoffPair>& pair) {
    if (!pair || !(pair->review < pair->urgent) || !(value >= pair->review)) return 0.0;
    return mapped(value, *pair);
  };
  const double swimwear = cue(stage1.swimwear, settings.tessarn_vision_cutoffs);
  const double underwear = cue(stage1.underwear, settings.tessarn_vision_cutoffs);
  const double revealing = cue(stage1.revealing, settings.tessarn_vision_revealing_cutoffs);
  CueScore result;
  result.score = std::max({revealing, underwear, swimwear, 0.0});
  if (revealing > underwear && revealing > swimwear && revealing > 0) result.name = "revealing";
  else if (underwear > swimwear && underwear > 0) result.name = "underwear";
  else result.name = "swimwear";
  return result;
}

RegionScore combine_scores(const EffectiveSettings& settings, const Stage1Result& stage1, const Stage2Result& stage2,
                           bool recent_neutral) {
  const CueScore cue = marqo_class_score(settings, stage1);
  double cue_left = cue.score;
  RegionScore result;
  const double first = stage1.score;
  double score = 0;
  if (stage2.present) {
    if (settings.neutral_overrules && stage2.neutral >= settings.neutral_overrules_from) {
      result.overruled = true;
      cue_left = 0;
    }
    double explicit_score = std::clamp(static_cast<double>(stage2.medium) + stage2.high, 0.0, 1.0);
    if (settings.explicit_marqo_floor && first < *settings.explicit_marqo_floor) explicit_score = 0;
    if (first < settings.digest && settings.urgent_needs_both && explicit_score >= settings.urgent)
      explicit_score = std::min(explicit_score, std::max(settings.urgent - 0.01, settings.digest));
    double suggestive = 0;
    if (const auto& pair = settings.suggestive_cutoffs;
        pair && stage2.low >= pair->review && pair->review < pair->urgent) {
      suggestive = std::min(settings.digest + (settings.urgent - settings.digest) * (stage2.low - pair->review) /
                                                  (pair->urgent - pair->review),
                            settings.urgent - 0.01);
    }
    if (explicit_score >= suggestive) {
      score = explicit_score;
      result.category = "explicit";
      result.agreement = first >= settings.digest ? "two_models" : "one_model";
    } else {
      score = suggestive;
      result.category = "suggestive";
    }
  } else {
    result.overruled = settings.neutral_overrules && recent_neutral;
    if (result.overruled) cue_left = 0;
    score = std::clamp(first * 0.85, 0.0, 1.0);
    result.category = "explicit";
    result.agreement = "one_model";
  }
  if (cue_left > score) {
    score = cue_left;
    result.category = "suggestive";
    if (cue.name) result.looks = std::string(*cue.name);
    result.agreement.reset();
  }
  result.score = score;
  result.overruled = result.overruled && cue.score > score;
  result.cue_score = cue.score;
  result.source = "screen";
  return result;
}

std::optional<Stage2Result> stage2_from_outputs(ModelSlot slot, std::span<const float> values) {
  if (slot == ModelSlot::freepik && values.size() >= 4)
    return Stage2Result{true, values[0], values[1], values[2], values[3]};
  if (slot == ModelSlot::mobilenet && values.size() >= 5)
    return Stage2Result{true, values[0] + values[2], values[4], 0.0f, values[1] + values[3]};
  return std::nullopt;
}

}  // namespace wendloft
