#include "core/json/optional_fields.hpp"
#include "core/tuning/tuning.hpp"

namespace wendloft {
namespace {

using json::Writer;
using json::write_optional;

// An unset nested record is written as null; a set one by `write`.
template <class T, class Write>
void write_record(Writer& writer, const std::optional<T>& record, Write write) {
  if (record) write(writer, *record);
  else writer.null();
}

void write_level(Writer& w, const Level& level) {
  w.begin_object();
  w.key("digest"); write_optional(w, level.digest);
  w.key("urgent"); write_optional(w, level.urgent);
  w.key("suggestiveDigest"); write_optional(w, level.suggestive_digest);
  w.key("suggestiveUrgent"); write_optional(w, level.suggestive_urgent);
  w.key("tessarnVisionDigest"); write_optional(w, level.tessarn_vision_digest);
  w.key("tessarnVisionUrgent"); write_optional(w, level.tessarn_vision_urgent);
  w.key("tessarnVisionRevealingDigest"); write_optional(w, level.tessarn_vision_revealing_digest);
  w.key("tessarnVisionRevealingUrgent"); write_optional(w, level.tessarn_vision_revealing_urgent);
  w.end_object();
}

void write_levels(Writer& w, const Levels& levels) {
  w.begin_object();
  w.key("low"); write_record(w, levels.low, write_level);
  w.key("medium"); write_record(w, levels.medium, write_level);
  w.key("high"); write_record(w, levels.high, write_level);
  w.end_object();
}

void write_keywords(Writer& w, const Keywords& keywords) {
  w.begin_object();
  w.key("explicit"); write_optional(w, keywords.explicit_words);
  w.key("context"); write_optional(w, keywords.context_words);
  if (keywords.need_support) {
    w.key("needSupport");
    w.boolean(*keywords.need_support);
  }
  w.end_object();
}

void write_stage1(Writer& w, const Stage1& stage1) {
  w.begin_object();
  w.key("tessarnVision"); write_optional(w, stage1.tessarn_vision);
  w.end_object();
}

void write_stage2(Writer& w, const Stage2& stage2) {
  w.begin_object();
  w.key("mode"); write_optional(w, stage2.mode);
  w.key("model"); write_optional(w, stage2.model);
  w.key("marqoGate"); write_optional(w, stage2.marqo_gate);
  w.key("skinGate"); write_optional(w, stage2.skin_gate);
  w.key("perMinute"); write_optional(w, stage2.per_minute);
  w.key("keepLoadedSeconds"); write_optional(w, stage2.keep_loaded_seconds);
  w.key("backoffMarqoHits"); write_optional(w, stage2.backoff_marqo_hits);
  w.key("urgentNeedsBoth"); write_optional(w, stage2.urgent_needs_both);
  w.key("neutralOverrules"); write_optional(w, stage2.neutral_overrules);
  w.key("neutralOverrulesFrom"); write_optional(w, stage2.neutral_overrules_from);
  w.key("explicitMarqoFloor"); write_optional(w, stage2.explicit_marqo_floor);
  w.end_object();
}

void write_ocr(Writer& w, const Ocr& ocr) {
  w.begin_object();
  w.key("intervalSeconds"); write_optional(w, ocr.interval_seconds);
  w.key("afterTitleSeconds"); write_optional(w, ocr.after_title_seconds);
  w.end_object();
}

}  // namespace

void write_tuning_pretty(const Tuning& tuning, Writer& w) {
  w.begin_object();
  w.key("version"); write_optional(w, tuning.version);
  w.key("episodeWindowSeconds"); write_optional(w, tuning.episode_window_seconds);
  w.key("sampleIntervalSeconds"); write_optional(w, tuning.sample_interval_seconds);
  w.key("levels"); write_record(w, tuning.levels, write_levels);
  w.key("keywords"); write_record(w, tuning.keywords, write_keywords);
  w.key("stage1"); write_record(w, tuning.stage1, write_stage1);
  w.key("stage2"); write_record(w, tuning.stage2, write_stage2);
  w.key("ocr"); write_record(w, tuning.ocr, write_ocr);
  w.key("windowCheckSeconds"); write_optional(w, tuning.window_check_seconds);
  w.key("urgentNeedsTwoCaptures"); write_optional(w, tuning.urgent_needs_two_captures);
  w.key("reviewNeedsTwoCaptures"); write_optional(w, tuning.review_needs_two_captures);
  w.key("nextCaptureConfirms"); write_optional(w, tuning.next_capture_confirms);
  w.end_object();
}

std::string tuning_pretty_text(const Tuning& tuning) {
  Writer writer(json::Style::pretty);
  write_tuning_pretty(tuning, writer);
  return writer.take();
}

}  // namespace wendloft
