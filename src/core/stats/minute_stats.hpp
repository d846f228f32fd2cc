#pragma once
// Once a minute: the difference of two ScanStats snapshots with the process's
// CPU and memory figures, as a JSON object and one log line.
#include <cstdint>
#include <optional>

#include "core/json/value.hpp"
#include "core/stats/scan_stats.hpp"
#include "platform/system_figures.hpp"

namespace wendloft {

// A JSON object; written, as every object the agent builds, with sorted keys.
using MinuteStats = json::Value;

// Kernel plus user time of the process in ms; 0 when it cannot be read.
double process_cpu_ms(platform::SystemFigures& figures);

// The minute's figures; "line" holds the stats log line.
MinuteStats stats_line(platform::SystemFigures& figures, std::int64_t now_ms, std::int64_t elapsed_ms,
                       const ScanStats& baseline, const ScanStats& current, double cpu_ms, std::int32_t interval_ms);

// "saver", "battery" or "ac", from up to two power status queries.
const char* power_word(platform::SystemFigures& figures);

// The scanner thread's per-minute step: keeps the baseline snapshot between ticks.
class MinuteStep {
 public:
  // Called after each tick. Returns the minute's figures (already logged) when a
  // minute has passed since the baseline; the caller stores them.
  std::optional<MinuteStats> after_tick(platform::SystemFigures& figures, std::int64_t now_ms, const ScanStats& live,
                                        std::int32_t interval_ms);
  // A pause drops the baseline: the next minute starts at the first tick after it.
  void drop_baseline() { baseline_.reset(); }
  bool has_baseline() const { return baseline_.has_value(); }

 private:
  std::optional<ScanStats> baseline_;
  std::int64_t baseline_at_ = 0;
  double baseline_cpu_ms_ = 0;
};

}  // namespace wendloft
