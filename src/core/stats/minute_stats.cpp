#include "core/stats/minute_stats.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/log/log.hpp"
#include "core/time/unix_time.hpp"

namespace wendloft {
namespace {

std::uint64_t grown(std::uint64_t baseline, std::uint64_t current) { return current > baseline ? current - baseline : 0; }
double grown(double baseline, double current) { return current > baseline ? current - baseline : 0.0; }

// Total over count, 0 when nothing was counted.
double per(double total, std::uint64_t count) { return count == 0 ? 0.0 : total / static_cast<double>(count); }

json::Value number(double value) { return std::isfinite(value) ? json::Value::from_double(value) : json::Value::null_value(); }

// A figure of the line with `decimals` decimals; "null" where the object holds null.
std::string fixed(double value, int decimals) {
  return std::isfinite(value) ? fmt::format("{:.{}f}", value, decimals) : std::string("null");
}

// The closer-look model word of the pipeline text: its first word, "s2=?" without one.
std::string stage2_model_word(std::string_view pipeline) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  auto begin = std::find_if_not(pipeline.begin(), pipeline.end(), is_space);
  auto end = std::find_if(begin, pipeline.end(), is_space);
  if (begin == end) return "s2=?";
  return std::string(begin, end);
}

}  // namespace

double process_cpu_ms(platform::SystemFigures& figures) {
  const auto times = figures.process_times();
  if (!times) return 0.0;
  return static_cast<double>(times->kernel_ticks + times->user_ticks) / 10'000.0;
}

const char* power_word(platform::SystemFigures& figures) {
  if (const auto first = figures.power_status(); first && first->system_status_flag == 1) return "saver";
  if (const auto second = figures.power_status(); second && second->ac_line_status == 0) return "battery";
  return "ac";
}

MinuteStats stats_line(platform::SystemFigures& figures, std::int64_t now_ms, std::int64_t elapsed_ms,
                       const ScanStats& baseline, const ScanStats& current, double cpu_ms, std::int32_t interval_ms) {
  const double elapsed = static_cast<double>(elapsed_ms);
  const double seconds = elapsed / 1000.0;
  const double cpu_pct = cpu_ms / elapsed * 100.0;
  const double cpu_pct_all = cpu_pct / static_cast<double>(std::max<std::uint32_t>(figures.processor_count(), 1));
  const double mem_mb = static_cast<double>(figures.working_set_bytes().value_or(0)) / 1'048'576.0;

  const auto ticks = grown(baseline.ticks, current.ticks);
  const auto changed = grown(baseline.changedTicks, current.changedTicks);
  const auto frames = grown(baseline.framesAnalyzed, current.framesAnalyzed);
  const double frame_ms = per(grown(baseline.frameMs, current.frameMs), frames);

  const auto marqo_runs = grown(baseline.regionsScored, current.regionsScored);
  const double marqo_ms = per(grown(baseline.marqoMs, current.marqoMs), marqo_runs);
  const auto marqo_loads = grown(baseline.marqoLoads, current.marqoLoads);

  const std::string model = stage2_model_word(current.pipeline);
  const auto s2_runs = grown(baseline.stage2Runs, current.stage2Runs);
  const double s2_ms = per(grown(baseline.stage2Ms, current.stage2Ms), s2_runs);
  const auto s2_loads = grown(baseline.stage2Loads, current.stage2Loads);
  const double s2_load_ms = per(grown(baseline.stage2LoadMs, current.stage2LoadMs), s2_loads);
  const auto cue_marqo = grown(baseline.cueMarqo, current.cueMarqo);
  const auto cue_skin = grown(baseline.cueSkin, current.cueSkin);
  const auto cue_window = grown(baseline.cueWindow, current.cueWindow);
  const auto cue_always = grown(baseline.cueAlways, current.cueAlways);
  const auto cue_vision = grown(baseline.cueVision, current.cueVision);
  const auto skipped = grown(baseline.closerSkipped, current.closerSkipped);
  const auto overruled = grown(baseline.overruled, current.overruled);
  const auto stand_ins = grown(baseline.standIns, current.standIns);

  const auto ocr_runs = grown(baseline.ocrRuns, current.ocrRuns);
  const double ocr_ms = per(grown(baseline.ocrMs, current.ocrMs), ocr_runs);
  const auto window_passes = grown(baseline.windowPasses, current.windowPasses);
  const auto seen_hits = grown(baseline.seenHits, current.seenHits);
  const std::int32_t interval_seconds = interval_ms / 1000;
  const std::string power = power_word(figures);

  std::string line = fmt::format(
      "stats secs={} cpu={}% cpu-all={}% mem={}MB ticks={} changed={} frames={} frame-ms={:.1f} "
      "marqo={}x{:.0f}ms loads={} {} runs={}x{:.0f}ms loads={}x{:.0f}ms cues=m{}/s{}/w{}/a{}/v{} skipped={} "
      "overruled={} stand-ins={} nv={} ocr={}x{:.0f}ms window={} seen={} interval={}s power={}",
      fixed(seconds, 0), fixed(cpu_pct, 1), fixed(cpu_pct_all, 2), fixed(mem_mb, 0), ticks, changed, frames, frame_ms, marqo_runs, marqo_ms, marqo_loads, model,
      s2_runs, s2_ms, s2_loads, s2_load_ms, cue_marqo, cue_skin, cue_window, cue_always, cue_vision, skipped, overruled,
      stand_ins, current.neutralRule, ocr_runs, ocr_ms, window_passes, seen_hits, interval_seconds, power);

  auto cues = json::Value::object();
  cues.set("marqo", json::Value::from_uint(cue_marqo))
      .set("skin", json::Value::from_uint(cue_skin))
      .set("window", json::Value::from_uint(cue_window))
      .set("always", json::Value::from_uint(cue_always))
      .set("vision", json::Value::from_uint(cue_vision));
  auto stage2 = json::Value::object();
  stage2.set("model", json::Value::from_string(model))
      .set("runs", json::Value::from_uint(s2_runs))
      .set("ms", number(s2_ms))
      .set("loads", json::Value::from_uint(s2_loads))
      .set("loadMs", number(s2_load_ms))
      .set("cues", std::move(cues))
      .set("skipped", json::Value::from_uint(skipped))
      .set("overruled", json::Value::from_uint(overruled))
      .set("standIns", json::Value::from_uint(stand_ins))
      .set("neutralRule", json::Value::from_string(current.neutralRule));
  auto marqo = json::Value::object();
  marqo.set("runs", json::Value::from_uint(marqo_runs))
      .set("ms", number(marqo_ms))
      .set("loads", json::Value::from_uint(marqo_loads));
  auto ocr = json::Value::object();
  ocr.set("runs", json::Value::from_uint(ocr_runs)).set("ms", number(ocr_ms));

  auto value = json::Value::object();
  value.set("at", json::Value::from_string(format_utc_ms(now_ms)))
      .set("seconds", number(seconds))
      .set("cpuPct", number(cpu_pct))
      .set("cpuPctAll", number(cpu_pct_all))
      .set("memMb", number(mem_mb))
      .set("ticks", json::Value::from_uint(ticks))
      .set("changedTicks", json::Value::from_uint(changed))
      .set("frames", json::Value::from_uint(frames))
      .set("frameMs", number(frame_ms))
      .set("marqo", std::move(marqo))
      .set("stage2", std::move(stage2))
      .set("ocr", std::move(ocr))
      .set("windowPasses", json::Value::from_uint(window_passes))
      .set("seenHits", json::Value::from_uint(seen_hits))
      .set("intervalSeconds", json::Value::from_int(interval_seconds))
      .set("power", json::Value::from_string(power))
      .set("pipeline", json::Value::from_string(current.pipeline))
      .set("line", json::Value::from_string(std::move(line)));
  return value;
}

std::optional<MinuteStats> MinuteStep::after_tick(platform::SystemFigures& figures, std::int64_t now_ms,
                                                  const ScanStats& live, std::int32_t interval_ms) {
  if (!baseline_) {
    baseline_ = live;
    baseline_at_ = now_ms;
    baseline_cpu_ms_ = process_cpu_ms(figures);
    return std::nullopt;
  }
  if (now_ms - baseline_at_ <= 59'999) return std::nullopt;
  const double cpu_now = process_cpu_ms(figures);
  MinuteStats value =
      stats_line(figures, now_ms, now_ms - baseline_at_, *baseline_, live, cpu_now - baseline_cpu_ms_, interval_ms);
  const json::Value* line = value.find("line");
  log_line(line != nullptr && line->type == json::Type::string ? std::string_view(line->text) : std::string_view());
  baseline_ = live;
  baseline_at_ = now_ms;
  baseline_cpu_ms_ = process_cpu_ms(figures);
  return value;
}

}  // namespace wendloft
