#pragma once
// The agent's durable settings and bookkeeping, mirrored in "state.json".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/build_config.hpp"
#include "core/developer/developer.hpp"
#include "core/json/error.hpp"
#include "core/thresholds/thresholds.hpp"
#include "core/tuning/tuning.hpp"

namespace wendloft {

// The built-in managed server, and the address it had before (rewritten on load).
inline constexpr std::string_view MANAGED_BASE_URL = build_config::managed_base_url;
inline constexpr std::string_view FORMER_MANAGED_BASE_URL = build_config::former_managed_base_url;

inline constexpr std::string_view STATE_FILE = "state.json";
inline constexpr std::string_view STATE_TEMPORARY_FILE = "state.tmp";

enum class ServerMode { managed, selfHosted };

struct ServerConfig {
  ServerMode mode = ServerMode::managed;
  std::string base_url;  // without a trailing '/'
  bool operator==(const ServerConfig&) const = default;
};

// A downloaded model: its version, lower-case hex SHA-256, and file name in "models".
struct Installed {
  std::string version;
  std::string sha256;
  std::string file;
  bool operator==(const Installed&) const = default;
};

struct State {
  std::optional<ServerConfig> server;
  Thresholds thresholds;
  std::optional<std::string> test_until;
  bool onboarding_complete = false;
  bool reported_off = false;
  std::optional<Tuning> tuning;
  std::optional<std::int64_t> tuning_checked_at;
  std::map<std::string, Installed> models;  // by slot id, in ascending byte order
  Developer developer;
  bool operator==(const State&) const = default;
};

struct SessionSnapshot {
  std::string base_url;
  std::string token;
};

// Reads a state file's text; a failure anywhere fails it whole.
std::expected<State, json::Error> parse_state(std::string_view text);

// The state at `path`; the default state when the file is missing or does not
// read (logged as "state-read-failed" unless it is missing). Never fails.
State load_state(const std::filesystem::path& path);

// The pretty text of "state.json" (no line feed after the final "}").
std::string state_json_text(const State& state);

// Writes "state.json" in the data folder through "state.tmp"; a failure is
// logged as "state-write-failed" and otherwise ignored. Call with the state lock held.
void save_state(const State& state);

// The latest save_state failed (so "state.json" is behind the state in memory).
// Read with the state lock held.
bool last_state_save_failed();

// A name that stays inside its folder: not empty, no separator, no drive or
// stream colon, not "." or "..".
bool is_plain_file_name(std::string_view name);

// Where an installed model's file lives; none when its name is not a plain file name.
std::optional<std::filesystem::path> installed_model_path(const std::filesystem::path& models_folder,
                                                          const Installed& installed);

}  // namespace wendloft
