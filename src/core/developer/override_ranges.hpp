#pragma once
// The clean-up rules of the developer overrides: an override outside its rule
// is not refused, it becomes unset. Bounds are inclusive.
#include <array>
#include <optional>
#include <string_view>

#include "core/developer/developer.hpp"

namespace wendloft {

struct OverrideRange {
  std::string_view key;
  std::optional<double> Developer::*field;
  double min;
  double max;
};

// The number overrides; "thresholds" (each cut-off 0 to 1, digest not above
// urgent), "stage2Mode" and "stage2Model" (their words, exactly) have rules of
// their own; the booleans are always kept.
inline constexpr std::array<OverrideRange, 10> OVERRIDE_RANGES{{
    {"episodeWindowSeconds", &Developer::episode_window_seconds, 0, 600},
    {"sampleIntervalSeconds", &Developer::sample_interval_seconds, 2, 30},
    {"marqoGate", &Developer::marqo_gate, 0.05, 1},
    {"skinGate", &Developer::skin_gate, 0.05, 1},
    {"stage2PerMinute", &Developer::stage2_per_minute, 1, 60},
    {"keepLoadedSeconds", &Developer::keep_loaded_seconds, 10, 600},
    {"ocrIntervalSeconds", &Developer::ocr_interval_seconds, 5, 300},
    {"ocrTitleSeconds", &Developer::ocr_title_seconds, 0, 120},
    {"windowCheckSeconds", &Developer::window_check_seconds, 0, 300},
    {"neutralOverrulesFrom", &Developer::neutral_overrules_from, 0.5, 1},
}};

// The record with every override that breaks its rule unset.
Developer clean_overrides(Developer developer);

}  // namespace wendloft
