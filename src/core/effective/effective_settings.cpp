#include "core/effective/effective_settings.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace wendloft {
namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

// A whole count, truncated toward zero: negative numbers and NaN give 0.
std::uint64_t to_count(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= kTwoTo64) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

template <class T>
T first_set(const std::optional<T>& developer, const std::optional<T>& tuning, T fallback) {
  if (developer) return *developer;
  if (tuning) return *tuning;
  return fallback;
}

// A pair taken from a Level only when both of its values are set there.
std::optional<CutoffPair> level_pair(const std::optional<double>& review, const std::optional<double>& urgent) {
  if (review && urgent) return CutoffPair{*review, *urgent};
  return std::nullopt;
}

enum class Preset { low, medium, high, custom };

bool near(double value, double target) { return std::fabs(value - target) < 0.001; }

Preset preset_of(double digest, double urgent) {
  if (near(digest, 0.75) && near(urgent, 0.95)) return Preset::low;
  if (near(digest, 0.6) && near(urgent, 0.9)) return Preset::medium;
  if (near(digest, 0.45) && near(urgent, 0.8)) return Preset::high;
  return Preset::custom;
}

void apply_preset(EffectiveSettings& out, Preset preset, const Level& level) {
  const auto main = level_pair(level.digest, level.urgent);
  const auto suggestive = level_pair(level.suggestive_digest, level.suggestive_urgent);
  const auto vision = level_pair(level.tessarn_vision_digest, level.tessarn_vision_urgent);
  const auto revealing = level_pair(level.tessarn_vision_revealing_digest, level.tessarn_vision_revealing_urgent);
  CutoffPair cutoffs;
  switch (preset) {
    case Preset::low:
      cutoffs = main.value_or(CutoffPair{0.75, 0.95});
      out.suggestive_cutoffs = suggestive;
      break;
    case Preset::medium:
      cutoffs = main.value_or(CutoffPair{0.6, 0.9});
      out.suggestive_cutoffs = suggestive.value_or(CutoffPair{0.2, 0.35});
      out.tessarn_vision_cutoffs = vision.value_or(CutoffPair{0.6, 0.8});
      break;
    case Preset::high:
      // The review default is 0.6, not the preset's own 0.45.
      cutoffs = main.value_or(CutoffPair{0.6, 0.8});
      out.suggestive_cutoffs = suggestive.value_or(CutoffPair{0.1, 0.25});
      out.tessarn_vision_cutoffs = vision.value_or(CutoffPair{0.6, 0.8});
      out.tessarn_vision_revealing_cutoffs = revealing.value_or(CutoffPair{0.75, 0.9});
      break;
    case Preset::custom: return;
  }
  out.digest = cutoffs.review;
  out.urgent = cutoffs.urgent;
}

const Level& preset_level(const Levels& levels, Preset preset) {
  static const Level unset;
  const std::optional<Level>* level = preset == Preset::low      ? &levels.low
                                      : preset == Preset::medium ? &levels.medium
                                                                 : &levels.high;
  return level->has_value() ? **level : unset;
}

}  // namespace

std::string_view stage2_mode_word(Stage2Mode mode) {
  switch (mode) {
    case Stage2Mode::off: return "off";
    case Stage2Mode::always: return "always";
    case Stage2Mode::flags: break;
  }
  return "flags";
}

std::string_view stage2_model_word(Stage2Model model) {
  return model == Stage2Model::mobilenet ? "mobilenet" : "freepik";
}

std::int64_t seconds_to_ms(double seconds) {
  const double ms = seconds * 1000.0;
  if (std::isnan(ms)) return 0;
  if (ms >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (ms <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ms);
}

EffectiveSettings build_effective_settings(const std::optional<Tuning>& stored, double server_digest,
                                           double server_urgent, const Developer& dev) {
  static const Tuning no_tuning;
  const Tuning& tuning = stored ? *stored : no_tuning;
  const Stage2 stage2 = tuning.stage2.value_or(Stage2{});
  const Ocr ocr = tuning.ocr.value_or(Ocr{});
  const Stage1 stage1 = tuning.stage1.value_or(Stage1{});
  const auto ms = [](const std::optional<double>& d, const std::optional<double>& t, double fallback_seconds) {
    return seconds_to_ms(first_set(d, t, fallback_seconds));
  };

  EffectiveSettings out;
  out.episode_window_ms = ms(dev.episode_window_seconds, tuning.episode_window_seconds, 120.0);
  out.sample_interval_ms = ms(dev.sample_interval_seconds, tuning.sample_interval_seconds, 5.0);
  out.window_check_ms = ms(dev.window_check_seconds, tuning.window_check_seconds, 30.0);
  out.ocr_interval_ms = ms(dev.ocr_interval_seconds, ocr.interval_seconds, 30.0);
  out.ocr_after_title_ms = ms(dev.ocr_title_seconds, ocr.after_title_seconds, 10.0);
  out.keep_loaded_ms = ms(dev.keep_loaded_seconds, stage2.keep_loaded_seconds, 150.0);
  out.stage2_per_minute = to_count(first_set(dev.stage2_per_minute, stage2.per_minute, 6.0));
  out.marqo_gate = static_cast<float>(first_set(dev.marqo_gate, stage2.marqo_gate, 0.15));
  out.skin_gate = static_cast<float>(first_set(dev.skin_gate, stage2.skin_gate, 0.35));
  out.backoff_marqo_hits = first_set(dev.backoff_marqo_hits, stage2.backoff_marqo_hits, false);
  out.tessarn_vision = first_set(dev.suggestive_head, stage1.tessarn_vision, true);
  out.log_regions = dev.log_regions.value_or(false);
  out.urgent_needs_two = first_set(dev.urgent_needs_two, tuning.urgent_needs_two_captures, true);
  out.review_needs_two = first_set(dev.review_needs_two, tuning.review_needs_two_captures, true);
  out.next_capture_confirms = first_set(dev.next_capture_confirms, tuning.next_capture_confirms, true);

  const auto mode = dev.stage2_mode ? dev.stage2_mode : stage2.mode;
  out.stage2_mode = mode == "off" ? Stage2Mode::off : mode == "always" ? Stage2Mode::always : Stage2Mode::flags;
  const auto model = dev.stage2_model ? dev.stage2_model : stage2.model;
  out.stage2_model = model == "mobilenet" ? Stage2Model::mobilenet : Stage2Model::freepik;

  // The neutral class can overrule only with the freepik model.
  out.neutral_overrules = first_set(dev.neutral_overrules, stage2.neutral_overrules, true) &&
                          out.stage2_model == Stage2Model::freepik;
  out.neutral_overrules_from = first_set(dev.neutral_overrules_from, stage2.neutral_overrules_from, 0.95);

  out.suggestive_cutoffs.reset();
  out.tessarn_vision_cutoffs.reset();
  out.tessarn_vision_revealing_cutoffs.reset();
  if (dev.thresholds) {
    out.digest = dev.thresholds->digest;
    out.urgent = dev.thresholds->urgent;
    out.explicit_marqo_floor = 0.15;
    out.urgent_needs_both = true;
    return out;
  }
  const Preset preset = preset_of(server_digest, server_urgent);
  if (preset == Preset::custom) {
    out.digest = server_digest;
    out.urgent = server_urgent;
  } else {
    apply_preset(out, preset, preset_level(tuning.levels.value_or(Levels{}), preset));
  }
  const double floor = stage2.explicit_marqo_floor.value_or(0.15);
  out.explicit_marqo_floor = floor > 0.0 ? std::optional<double>(floor) : std::nullopt;
  out.urgent_needs_both = stage2.urgent_needs_both.value_or(true);
  return out;
}

std::string pipeline_line(const EffectiveSettings& s) {
  std::string line = fmt::format(
      "s2={}:{} gate={:.2f}/{:.2f} budget={}/min keep={}s backoff-marqo={} ocr={}s/{}s window={}s "
      "tessarn-vision={} log-regions={} confirm={}/{}",
      stage2_mode_word(s.stage2_mode), stage2_model_word(s.stage2_model), s.marqo_gate, s.skin_gate,
      s.stage2_per_minute, s.keep_loaded_ms / 1000, s.backoff_marqo_hits, s.ocr_interval_ms / 1000,
      s.ocr_after_title_ms / 1000, s.window_check_ms / 1000, s.tessarn_vision, s.log_regions, s.urgent_needs_two,
      s.review_needs_two);
  if (!s.next_capture_confirms) line += " next=0";
  return line;
}

}  // namespace wendloft
