#include "core/developer/developer.hpp"

#include "core/json/optional_fields.hpp"
#include "core/json/record.hpp"

namespace wendloft {

std::size_t developer_field_id(std::string_view key) {
  for (std::size_t i = 0; i < DEVELOPER_KEYS.size(); ++i)
    if (DEVELOPER_KEYS[i] == key) return i;
  return DEVELOPER_NO_FIELD;
}

std::expected<Developer, json::Error> read_developer(const json::Value& value) {
  if (value.type != json::Type::object && value.type != json::Type::array)
    return std::unexpected(json::type_error(value, "struct Developer"));
  Developer d;
  json::Record rec(value, "struct Developer", DEVELOPER_KEYS, json::ArrayLength{0, DEVELOPER_KEYS.size()});
  rec.optional_with(0, d.thresholds, deserialize_thresholds)
      .optional(1, d.episode_window_seconds)
      .optional(2, d.sample_interval_seconds)
      .defaulted(3, d.metered_downloads)
      .optional(4, d.stage2_mode)
      .optional(5, d.stage2_model)
      .optional(6, d.marqo_gate)
      .optional(7, d.skin_gate)
      .optional(8, d.stage2_per_minute)
      .optional(9, d.keep_loaded_seconds)
      .optional(10, d.backoff_marqo_hits)
      .optional(11, d.ocr_interval_seconds)
      .optional(12, d.ocr_title_seconds)
      .optional(13, d.window_check_seconds)
      .optional(14, d.suggestive_head)
      .optional(15, d.log_regions)
      .optional(16, d.urgent_needs_two)
      .optional(17, d.review_needs_two)
      .optional(18, d.next_capture_confirms)
      .optional(19, d.neutral_overrules)
      .optional(20, d.neutral_overrules_from);
  return rec.finish(d);
}

void write_developer(const Developer& d, json::Writer& w) {
  using json::write_optional;
  w.begin_object();
  w.key(DEVELOPER_KEYS[0]);
  if (d.thresholds) write_thresholds(*d.thresholds, w);
  else w.null();
  w.key(DEVELOPER_KEYS[1]);
  write_optional(w, d.episode_window_seconds);
  w.key(DEVELOPER_KEYS[2]);
  write_optional(w, d.sample_interval_seconds);
  w.key(DEVELOPER_KEYS[3]);
  w.boolean(d.metered_downloads);
  w.key(DEVELOPER_KEYS[4]);
  write_optional(w, d.stage2_mode);
  w.key(DEVELOPER_KEYS[5]);
  write_optional(w, d.stage2_model);
  w.key(DEVELOPER_KEYS[6]);
  write_optional(w, d.marqo_gate);
  w.key(DEVELOPER_KEYS[7]);
  write_optional(w, d.skin_gate);
  w.key(DEVELOPER_KEYS[8]);
  write_optional(w, d.stage2_per_minute);
  w.key(DEVELOPER_KEYS[9]);
  write_optional(w, d.keep_loaded_seconds);
  w.key(DEVELOPER_KEYS[10]);
  write_optional(w, d.backoff_marqo_hits);
  w.key(DEVELOPER_KEYS[11]);
  write_optional(w, d.ocr_interval_seconds);
  w.key(DEVELOPER_KEYS[12]);
  write_optional(w, d.ocr_title_seconds);
  w.key(DEVELOPER_KEYS[13]);
  write_optional(w, d.window_check_seconds);
  w.key(DEVELOPER_KEYS[14]);
  write_optional(w, d.suggestive_head);
  w.key(DEVELOPER_KEYS[15]);
  write_optional(w, d.log_regions);
  w.key(DEVELOPER_KEYS[16]);
  write_optional(w, d.urgent_needs_two);
  w.key(DEVELOPER_KEYS[17]);
  write_optional(w, d.review_needs_two);
  w.key(DEVELOPER_KEYS[18]);
  write_optional(w, d.next_capture_confirms);
  w.key(DEVELOPER_KEYS[19]);
  write_optional(w, d.neutral_overrules);
  w.key(DEVELOPER_KEYS[20]);
  write_optional(w, d.neutral_overrules_from);
  w.end_object();
}

}  // namespace wendloft
