#pragma once
// The developer overrides set on the settings page: each one set wins over the
// server's tuning and the built-in default.
#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/error.hpp"
#include "core/json/value.hpp"
#include "core/json/writer.hpp"
#include "core/thresholds/thresholds.hpp"

namespace wendloft {

struct Developer {
  std::optional<Thresholds> thresholds;
  std::optional<double> episode_window_seconds;
  std::optional<double> sample_interval_seconds;
  bool metered_downloads = false;
  std::optional<std::string> stage2_mode;
  std::optional<std::string> stage2_model;
  std::optional<double> marqo_gate;
  std::optional<double> skin_gate;
  std::optional<double> stage2_per_minute;
  std::optional<double> keep_loaded_seconds;
  std::optional<bool> backoff_marqo_hits;
  std::optional<double> ocr_interval_seconds;
  std::optional<double> ocr_title_seconds;
  std::optional<double> window_check_seconds;
  std::optional<bool> suggestive_head;
  std::optional<bool> log_regions;
  std::optional<bool> urgent_needs_two;
  std::optional<bool> review_needs_two;
  std::optional<bool> next_capture_confirms;
  std::optional<bool> neutral_overrules;
  std::optional<double> neutral_overrules_from;
  bool operator==(const Developer&) const = default;
};

// The overrides' keys in field order (the JSON key order and the array order).
inline constexpr std::array<std::string_view, 21> DEVELOPER_KEYS{
    "thresholds",         "episodeWindowSeconds", "sampleIntervalSeconds", "meteredDownloads",
    "stage2Mode",         "stage2Model",          "marqoGate",             "skinGate",
    "stage2PerMinute",    "keepLoadedSeconds",    "backoffMarqoHits",      "ocrIntervalSeconds",
    "ocrTitleSeconds",    "windowCheckSeconds",   "suggestiveHead",        "logRegions",
    "urgentNeedsTwo",     "reviewNeedsTwo",       "nextCaptureConfirms",   "neutralOverrules",
    "neutralOverrulesFrom",
};
inline constexpr std::size_t DEVELOPER_NO_FIELD = DEVELOPER_KEYS.size();

// The field index of an override's key (exact, case-sensitive), or 21.
std::size_t developer_field_id(std::string_view key);

// An object (unknown keys skipped) or an array of at most 21 values in field
// order. null unsets an override, except "meteredDownloads": true or false only.
std::expected<Developer, json::Error> read_developer(const json::Value& value);

// Appends all 21 keys in field order, unset overrides as null.
void write_developer(const Developer& developer, json::Writer& writer);

}  // namespace wendloft
