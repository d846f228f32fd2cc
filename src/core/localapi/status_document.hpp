#pragma once
// The status document of "/local/status", built from copies of the agent's
// shared context taken under their locks, and the small JSON builders other
// handlers share.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/developer/developer.hpp"
#include "core/json/value.hpp"
#include "core/state/state.hpp"
#include "core/stats/minute_stats.hpp"
#include "core/stats/scan_stats.hpp"

namespace wendloft {

// What the status shows of the sign-in in progress.
struct SignInView {
  std::optional<ServerConfig> server;
  std::optional<std::string> auth;
  bool awaiting_browser = false;  // a browser sign-in verifier is held
  std::optional<std::string> error;
};

struct PauseFlags {
  bool asleep = false;
  bool locked = false;
  bool disconnected = false;
  bool display_off = false;
};

struct MemoryFigures {
  std::uint64_t working_set_bytes = 0;
  std::uint64_t private_bytes = 0;
};

// Copies of everything the document shows.
struct StatusSnapshot {
  // From State: server, thresholds, testUntil, onboardingComplete and developer
  // always; tuning, tuningCheckedAt and models for the developer extras.
  State state;
  bool signed_in = false;
  SignInView sign_in;
  PauseFlags pause;
  bool capturing = false;
  ScanStats stats;
  bool test_mode = false;
  std::size_t queue_length = 0;
  std::optional<std::string> last_sync_at;
  std::optional<std::string> last_sync_result;
  MemoryFigures memory;
  std::string os_label;
  std::string device;
  std::uint64_t reports_ask = 0;
  // The developer extras.
  std::optional<MinuteStats> minute;
  std::optional<std::string> tuning_note;
  std::map<std::string, std::string> model_notes;  // by slot id
  bool metered = false;
  // The log's last lines.
  std::vector<std::string> log_lines;
};

// The document; "log" and the developer members only when asked for.
json::Value status_document(const StatusSnapshot& snapshot, bool log, bool dev);

// {"mode": "managed" or "selfHosted", "baseUrl": ...}.
json::Value server_config_json(const ServerConfig& server);
// {"digest", "urgent"}; a number that is not finite is null.
json::Value thresholds_json(double digest, double urgent);
// All 21 override keys; unset overrides null, "meteredDownloads" true or false.
json::Value developer_json(const Developer& developer);

// The device's name for the status and sign-in: `computer_name` without white
// space at its ends, at most 60 characters; "Windows PC" when empty or not UTF-8.
std::string device_name(const std::optional<std::string>& computer_name);

inline constexpr std::size_t STATUS_LOG_LINES = 60;
// The last lines of the log file's text without their line ends; none when
// the file could not be read or is not UTF-8.
std::vector<std::string> last_log_lines(const std::optional<std::string>& log_text);

}  // namespace wendloft
