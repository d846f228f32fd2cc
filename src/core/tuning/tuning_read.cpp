#include <array>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/tuning/tuning.hpp"

namespace wendloft {
namespace {

using json::ArrayLength;
using json::Error;
using json::Record;
using json::Value;

constexpr std::array<std::string_view, 8> kLevelFields{
    "digest",
    "urgent",
    "suggestiveDigest",
    "suggestiveUrgent",
    "tessarnVisionDigest",
    "tessarnVisionUrgent",
    "tessarnVisionRevealingDigest",
    "tessarnVisionRevealingUrgent",
};
constexpr std::array<std::string_view, 3> kLevelsFields{"low", "medium", "high"};
constexpr std::array<std::string_view, 3> kKeywordsFields{"explicit", "context", "needSupport"};
// The array form holds one element; "suggestiveHead" is the object form's other name for it.
constexpr std::array<std::string_view, 2> kStage1Fields{"tessarnVision", "suggestiveHead"};
constexpr std::array<std::string_view, 11> kStage2Fields{
    "mode",
    "model",
    "marqoGate",
    "skinGate",
    "perMinute",
    "keepLoadedSeconds",
    "backoffMarqoHits",
    "urgentNeedsBoth",
    "neutralOverrules",
    "neutralOverrulesFrom",
    "explicitMarqoFloor",
};
constexpr std::array<std::string_view, 2> kOcrFields{"intervalSeconds", "afterTitleSeconds"};
constexpr std::array<std::string_view, 12> kTuningFields{
    "version",
    "episodeWindowSeconds",
    "sampleIntervalSeconds",
    "levels",
    "keywords",
    "stage1",
    "stage2",
    "ocr",
    "windowCheckSeconds",
    "urgentNeedsTwoCaptures",
    "reviewNeedsTwoCaptures",
    "nextCaptureConfirms",
};

std::expected<Level, Error> read_level(const Value& value) {
  Level level;
  Record rec(value, "struct Level", kLevelFields);
  rec.optional(0, level.digest)
      .optional(1, level.urgent)
      .optional(2, level.suggestive_digest)
      .optional(3, level.suggestive_urgent)
      .optional(4, level.tessarn_vision_digest)
      .optional(5, level.tessarn_vision_urgent)
      .optional(6, level.tessarn_vision_revealing_digest)
      .optional(7, level.tessarn_vision_revealing_urgent);
  return rec.finish(level);
}

std::expected<Levels, Error> read_levels(const Value& value) {
  Levels levels;
  Record rec(value, "struct Levels", kLevelsFields);
  rec.optional_with(0, levels.low, read_level)
      .optional_with(1, levels.medium, read_level)
      .optional_with(2, levels.high, read_level);
  return rec.finish(levels);
}

std::expected<Keywords, Error> read_keywords(const Value& value) {
  Keywords keywords;
  Record rec(value, "struct Keywords", kKeywordsFields, ArrayLength{2, 3});
  rec.optional(0, keywords.explicit_words).optional(1, keywords.context_words).optional(2, keywords.need_support);
  return rec.finish(keywords);
}

std::expected<Stage1, Error> read_stage1(const Value& value) {
  Stage1 stage1;
  Record rec(value, "struct Stage1", kStage1Fields, ArrayLength::exactly(1));
  if (rec.find(0) != nullptr && rec.find(1) != nullptr) rec.fail(Error{"duplicate field `tessarnVision`"});
  rec.optional(0, stage1.tessarn_vision);
  if (!stage1.tessarn_vision) rec.optional(1, stage1.tessarn_vision);
  return rec.finish(stage1);
}

std::expected<Stage2, Error> read_stage2(const Value& value) {
  Stage2 stage2;
  Record rec(value, "struct Stage2", kStage2Fields);
  rec.optional(0, stage2.mode)
      .optional(1, stage2.model)
      .optional(2, stage2.marqo_gate)
      .optional(3, stage2.skin_gate)
      .optional(4, stage2.per_minute)
      .optional(5, stage2.keep_loaded_seconds)
      .optional(6, stage2.backoff_marqo_hits)
      .optional(7, stage2.urgent_needs_both)
      .optional(8, stage2.neutral_overrules)
      .optional(9, stage2.neutral_overrules_from)
      .optional(10, stage2.explicit_marqo_floor);
  return rec.finish(stage2);
}

std::expected<Ocr, Error> read_ocr(const Value& value) {
  Ocr ocr;
  Record rec(value, "struct Ocr", kOcrFields);
  rec.optional(0, ocr.interval_seconds).optional(1, ocr.after_title_seconds);
  return rec.finish(ocr);
}

}  // namespace

std::expected<Tuning, Error> read_tuning(const Value& value) {
  Tuning tuning;
  if (value.is_null()) return tuning;
  Record rec(value, "struct Tuning", kTuningFields);
  rec.optional(0, tuning.version)
      .optional(1, tuning.episode_window_seconds)
      .optional(2, tuning.sample_interval_seconds)
      .optional_with(3, tuning.levels, read_levels)
      .optional_with(4, tuning.keywords, read_keywords)
      .optional_with(5, tuning.stage1, read_stage1)
      .optional_with(6, tuning.stage2, read_stage2)
      .optional_with(7, tuning.ocr, read_ocr)
      .optional(8, tuning.window_check_seconds)
      .optional(9, tuning.urgent_needs_two_captures)
      .optional(10, tuning.review_needs_two_captures)
      .optional(11, tuning.next_capture_confirms);
  return rec.finish(tuning);
}

std::expected<Tuning, Error> parse_tuning(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(value.error());
  return read_tuning(*value);
}

bool tuning_equals(const Tuning& a, const Tuning& b) { return a == b; }

}  // namespace wendloft
