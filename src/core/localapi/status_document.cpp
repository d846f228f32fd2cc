#include "core/localapi/status_document.hpp"

#include <array>
#include <cmath>

#include "core/effective/effective_settings.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/onnx/model_slot.hpp"
#include "core/state/state.hpp"
#include "core/text/unicode.hpp"
#include "core/time/unix_time.hpp"
#include "core/tuning/tuning.hpp"
#include "core/version.hpp"

namespace wendloft {
namespace {

using json::Value;

Value text_or_null(const std::optional<std::string>& text) {
  return text ? Value::from_string(*text) : Value::null_value();
}

// Bytes as MiB with one decimal, halves away from zero.
Value megabytes(std::uint64_t bytes) {
  return Value::from_double(std::round(static_cast<double>(bytes) / 1'048'576.0 * 10.0) / 10.0);
}

// Two decimals in 32-bit floating point, then widened.
Value gate_json(float gate) {
  const float rounded = std::round(gate * 100.0f) / 100.0f;
  return Value::from_double(static_cast<double>(rounded));
}

Value cutoffs_json(const std::optional<CutoffPair>& pair) {
  if (!pair) return Value::null_value();
  return Value::array({Value::from_double(pair->review), Value::from_double(pair->urgent)});
}

Value seconds(std::int64_t ms) { return Value::from_int(ms / 1000); }

Value stats_json(const ScanStats& s) {
  auto count = [](std::uint64_t v) { return Value::from_uint(v); };
  auto time = [](double v) { return Value::from_double(v); };
  Value out = Value::object();
  out.set("outputs", count(s.outputs)).set("healthy", count(s.healthy));
  out.set("lastScanAt", text_or_null(s.lastScanAt)).set("lastChangeAt", text_or_null(s.lastChangeAt));
  out.set("framesAnalyzed", count(s.framesAnalyzed)).set("regionsScored", count(s.regionsScored));
  out.set("stage2Runs", count(s.stage2Runs)).set("ocrRuns", count(s.ocrRuns));
  out.set("model", Value::from_string(s.model)).set("ocr", Value::from_string(s.ocr));
  out.set("lastScored", text_or_null(s.lastScored));
  out.set("ticks", count(s.ticks)).set("changedTicks", count(s.changedTicks));
  out.set("frameMs", time(s.frameMs)).set("marqoMs", time(s.marqoMs)).set("marqoLoads", count(s.marqoLoads));
  out.set("marqoLoadMs", time(s.marqoLoadMs)).set("stage2Ms", time(s.stage2Ms));
  out.set("stage2Loads", count(s.stage2Loads)).set("stage2LoadMs", time(s.stage2LoadMs)).set("ocrMs", time(s.ocrMs));
  out.set("windowPasses", count(s.windowPasses)).set("cueMarqo", count(s.cueMarqo)).set("cueSkin", count(s.cueSkin));
  out.set("cueWindow", count(s.cueWindow)).set("cueAlways", count(s.cueAlways)).set("cueVision", count(s.cueVision));
  out.set("overruled", count(s.overruled)).set("standIns", count(s.standIns));
  out.set("neutralRule", Value::from_string(s.neutralRule));
  out.set("closerSkipped", count(s.closerSkipped)).set("seenHits", count(s.seenHits));
  out.set("pipeline", Value::from_string(s.pipeline));
  return out;
}

Value paused_json(const StatusSnapshot& s) {
  if (!s.signed_in) return Value::from_string("signed out");
  if (s.pause.asleep) return Value::from_string("asleep");
  if (s.pause.locked) return Value::from_string("locked");
  if (s.pause.disconnected) return Value::from_string("disconnected");
  if (s.pause.display_off) return Value::from_string("display off");
  return Value::null_value();
}

Value sign_in_json(const SignInView& sign_in) {
  Value out = Value::object();
  out.set("server", sign_in.server ? server_config_json(*sign_in.server) : Value::null_value());
  out.set("auth", text_or_null(sign_in.auth));
  out.set("awaitingBrowser", Value::from_bool(sign_in.awaiting_browser));
  out.set("error", text_or_null(sign_in.error));
  return out;
}

Value effective_json(const State& state) {
  const EffectiveSettings e =
      build_effective_settings(state.tuning, state.thresholds.digest, state.thresholds.urgent, state.developer);
  Value out = Value::object();
  out.set("thresholds", thresholds_json(e.digest, e.urgent));
  out.set("suggestive", cutoffs_json(e.suggestive_cutoffs));
  out.set("tessarnVision", cutoffs_json(e.tessarn_vision_cutoffs));
  out.set("windowSeconds", seconds(e.episode_window_ms));
  out.set("intervalSeconds", seconds(e.sample_interval_ms));
  out.set("sampleIntervalSeconds", seconds(e.sample_interval_ms));
  out.set("stage2Mode", Value::from_string(std::string(stage2_mode_word(e.stage2_mode))));
  out.set("stage2Model", Value::from_string(std::string(stage2_model_word(e.stage2_model))));
  out.set("marqoGate", gate_json(e.marqo_gate)).set("skinGate", gate_json(e.skin_gate));
  out.set("stage2PerMinute", Value::from_uint(e.stage2_per_minute));
  out.set("keepLoadedSeconds", seconds(e.keep_loaded_ms));
  out.set("backoffMarqoHits", Value::from_bool(e.backoff_marqo_hits));
  out.set("ocrIntervalSeconds", seconds(e.ocr_interval_ms));
  out.set("ocrTitleSeconds", seconds(e.ocr_after_title_ms));
  out.set("windowCheckSeconds", seconds(e.window_check_ms));
  out.set("suggestiveHead", Value::from_bool(e.tessarn_vision));
  out.set("logRegions", Value::from_bool(e.log_regions));
  out.set("urgentNeedsTwo", Value::from_bool(e.urgent_needs_two));
  out.set("reviewNeedsTwo", Value::from_bool(e.review_needs_two));
  out.set("nextCaptureConfirms", Value::from_bool(e.next_capture_confirms));
  out.set("neutralOverrules", Value::from_bool(e.neutral_overrules));
  out.set("neutralOverrulesFrom",
          e.neutral_overrules ? Value::from_double(e.neutral_overrules_from) : Value::null_value());
  return out;
}

Value tuning_json(const StatusSnapshot& s) {
  const auto& tuning = s.state.tuning;
  Value out = Value::object();
  out.set("version", tuning ? Value::from_string(tuning->version.value_or("unnamed")) : Value::null_value());
  out.set("checkedAt", s.state.tuning_checked_at ? Value::from_string(format_utc_ms(*s.state.tuning_checked_at))
                                                  : Value::null_value());
  out.set("note", text_or_null(s.tuning_note));
  out.set("json", tuning ? Value::from_string(tuning_pretty_text(*tuning)) : Value::null_value());
  return out;
}

constexpr std::array<std::string_view, 3> kSlotTitles{"Photos (Marqo)", "Closer look (Freepik)",
                                                      "Closer look (MobileNet)"};

Value models_json(const StatusSnapshot& s) {
  Value out = Value::array();
  for (std::size_t i = 0; i < SLOT_IDS.size(); ++i) {
    const std::string id(SLOT_IDS[i]);
    const auto installed = s.state.models.find(id);
    const auto note = s.model_notes.find(id);
    const bool known = installed != s.state.models.end();
    Value slot = Value::object();
    slot.set("slot", Value::from_string(id));
    slot.set("title", Value::from_string(std::string(kSlotTitles[i])));
    slot.set("version", known ? Value::from_string(installed->second.version) : Value::null_value());
    slot.set("source", Value::from_string(!known                          ? "not checked"
                                          : installed->second.file.empty() ? "installer"
                                                                          : "server"));
    slot.set("note", note != s.model_notes.end() ? Value::from_string(note->second) : Value::null_value());
    out.items.push_back(std::move(slot));
  }
  return out;
}

}  // namespace

json::Value server_config_json(const ServerConfig& server) {
  Value out = Value::object();
  out.set("mode", Value::from_string(server.mode == ServerMode::managed ? "managed" : "selfHosted"));
  out.set("baseUrl", Value::from_string(server.base_url));
  return out;
}

json::Value thresholds_json(double digest, double urgent) {
  Value out = Value::object();
  out.set("digest", Value::from_double(digest)).set("urgent", Value::from_double(urgent));
  return out;
}

json::Value developer_json(const Developer& developer) {
  // The record's own writer gives each value its form; the key order is the reader's.
  json::Writer writer;
  write_developer(developer, writer);
  return json::parse(writer.text()).value_or(Value::object());
}

std::string device_name(const std::optional<std::string>& computer_name) {
  std::string name;
  if (computer_name && unicode::is_valid_utf8(*computer_name)) {
    const std::string_view trimmed = unicode::trim_white_space(*computer_name);
    std::size_t offset = 0;
    for (std::size_t kept = 0; offset < trimmed.size() && kept < 60; ++kept)
      offset += unicode::decode_at(trimmed, offset).length;
    name = trimmed.substr(0, offset);
  }
  return name.empty() ? "Windows PC" : name;
}

std::vector<std::string> last_log_lines(const std::optional<std::string>& log_text) {
  std::vector<std::string> lines;
  if (!log_text || !unicode::is_valid_utf8(*log_text)) return lines;
  std::string_view rest = *log_text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  if (lines.size() > STATUS_LOG_LINES) lines.erase(lines.begin(), lines.end() - STATUS_LOG_LINES);
  return lines;
}

json::Value status_document(const StatusSnapshot& s, bool log, bool dev) {
  const State& state = s.state;
  Value doc = Value::object();
  doc.set("version", Value::from_string(APP_VERSION));
  doc.set("devBuild", Value::from_bool(true));
  doc.set("signedIn", Value::from_bool(s.signed_in));
  doc.set("onboardingComplete", Value::from_bool(state.onboarding_complete));
  doc.set("server", state.server ? server_config_json(*state.server) : Value::null_value());
  doc.set("managedUrl", Value::from_string(std::string(MANAGED_BASE_URL)));
  doc.set("signIn", sign_in_json(s.sign_in));
  doc.set("paused", paused_json(s));
  doc.set("capturing", Value::from_bool(s.capturing));
  doc.set("stats", stats_json(s.stats));
  doc.set("testMode", Value::from_bool(s.test_mode));
  doc.set("testUntil", text_or_null(state.test_until));
  doc.set("thresholds", thresholds_json(state.thresholds.digest, state.thresholds.urgent));
  doc.set("queue", Value::from_uint(s.queue_length));
  Value sync = Value::object();
  sync.set("lastAt", text_or_null(s.last_sync_at)).set("lastResult", text_or_null(s.last_sync_result));
  doc.set("sync", std::move(sync));
  Value memory = Value::object();
  memory.set("workingSetMb", megabytes(s.memory.working_set_bytes)).set("privateMb", megabytes(s.memory.private_bytes));
  doc.set("memory", std::move(memory));
  doc.set("os", Value::from_string(s.os_label));
  doc.set("device", Value::from_string(s.device));
  doc.set("reportsAsk", Value::from_uint(s.reports_ask));
  doc.set("developer", developer_json(state.developer));
  if (dev) {
    doc.set("effective", effective_json(state));
    doc.set("minute", s.minute ? *s.minute : Value::null_value());
    doc.set("tuning", tuning_json(s));
    doc.set("models", models_json(s));
    doc.set("metered", Value::from_bool(s.metered));
  }
  if (log) {
    Value lines = Value::array();
    for (const auto& line : s.log_lines) lines.items.push_back(Value::from_string(line));
    doc.set("log", std::move(lines));
  }
  return doc;
}

}  // namespace wendloft
