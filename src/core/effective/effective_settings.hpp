#pragma once
// What one scan period runs with: each value from the developer override when
// set, else from the server's tuning, else the built-in default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/developer/developer.hpp"
#include "core/tuning/tuning.hpp"

namespace wendloft {

enum class Stage2Mode : std::uint8_t { off = 0, flags = 1, always = 2 };
enum class Stage2Model : std::uint8_t { freepik = 0, mobilenet = 1 };

std::string_view stage2_mode_word(Stage2Mode mode);
std::string_view stage2_model_word(Stage2Model model);

// A review and an urgent cut-off, fractions of 1.
struct CutoffPair {
  double review = 0.0;
  double urgent = 0.0;
  bool operator==(const CutoffPair&) const = default;
};

struct EffectiveSettings {
  std::optional<CutoffPair> suggestive_cutoffs;
  std::optional<CutoffPair> tessarn_vision_cutoffs;
  std::optional<CutoffPair> tessarn_vision_revealing_cutoffs;
  bool neutral_overrules = true;
  double neutral_overrules_from = 0.95;
  std::optional<double> explicit_marqo_floor = 0.15;
  double digest = 0.6;
  double urgent = 0.9;
  bool urgent_needs_both = true;
  std::uint64_t stage2_per_minute = 6;
  std::int64_t keep_loaded_ms = 150'000;
  std::int64_t ocr_interval_ms = 30'000;
  std::int64_t ocr_after_title_ms = 10'000;
  std::int64_t window_check_ms = 30'000;
  float marqo_gate = 0.15f;
  float skin_gate = 0.35f;
  Stage2Mode stage2_mode = Stage2Mode::flags;
  bool urgent_needs_two = true;
  bool review_needs_two = true;
  bool next_capture_confirms = true;
  Stage2Model stage2_model = Stage2Model::freepik;
  bool backoff_marqo_hits = false;
  bool tessarn_vision = true;
  bool log_regions = false;
  std::int64_t episode_window_ms = 120'000;
  std::int64_t sample_interval_ms = 5'000;
  bool operator==(const EffectiveSettings&) const = default;
};

// Seconds to milliseconds, truncated toward zero; NaN gives 0 and values
// beyond the 64-bit range the nearest end of it.
std::int64_t seconds_to_ms(double seconds);

// No stored tuning counts as a tuning with every field unset. `server_digest`
// and `server_urgent` are the server's cut-offs, which pick the sensitivity preset.
EffectiveSettings build_effective_settings(const std::optional<Tuning>& tuning, double server_digest,
                                           double server_urgent, const Developer& developer);

// The one-line text of the pipeline values, logged when they change.
std::string pipeline_line(const EffectiveSettings& settings);

}  // namespace wendloft
