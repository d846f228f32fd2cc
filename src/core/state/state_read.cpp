#include <array>

#include "core/files/whole_file.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/log/log.hpp"
#include "core/state/state.hpp"
#include "platform/utf8_path.hpp"

namespace wendloft {

namespace {

using json::Error;
using json::Record;
using json::Type;
using json::Value;

constexpr std::array<std::string_view, 9> kStateFields{
    "server", "thresholds", "testUntil", "onboardingComplete", "reportedOff",
    "tuning", "tuningCheckedAt", "models", "developer",
};
constexpr std::array<std::string_view, 2> kServerFields{"mode", "baseUrl"};
constexpr std::array<std::string_view, 3> kInstalledFields{"version", "sha256", "file"};

std::expected<ServerMode, Error> read_mode(const Value& value) {
  std::string_view word;
  if (value.type == Type::string) {
    word = value.text;
  } else if (value.type == Type::object && value.members.size() == 1 && value.members[0].value.is_null()) {
    word = value.members[0].key;  // the one-key form {"managed": null}
  } else {
    return std::unexpected(json::type_error(value, "enum ServerMode"));
  }
  if (word == "managed") return ServerMode::managed;
  if (word == "selfHosted") return ServerMode::selfHosted;
  return std::unexpected(Error{"unknown variant `" + std::string(word) + "`, expected `managed` or `selfHosted`"});
}

std::expected<ServerConfig, Error> read_server(const Value& value) {
  if (value.type != Type::object) return std::unexpected(json::type_error(value, "struct ServerConfig"));
  ServerConfig server;
  Record rec(value, "struct ServerConfig", kServerFields);
  rec.required_with(0, server.mode, read_mode).required(1, server.base_url);
  return rec.finish(server);
}

std::expected<Installed, Error> read_installed(const Value& value) {
  if (value.type != Type::object) return std::unexpected(json::type_error(value, "struct Installed"));
  Installed installed;
  Record rec(value, "struct Installed", kInstalledFields);
  rec.required(0, installed.version).required(1, installed.sha256).required(2, installed.file);
  return rec.finish(installed);
}

// A repeated slot keeps its last value.
std::expected<std::map<std::string, Installed>, Error> read_models(const Value& value) {
  if (value.type != Type::object) return std::unexpected(json::type_error(value, "a map"));
  std::map<std::string, Installed> models;
  for (const auto& member : value.members) {
    auto installed = read_installed(member.value);
    if (!installed) return std::unexpected(installed.error());
    models[member.key] = std::move(*installed);
  }
  return models;
}

// An entry whose file name would leave the models folder is dropped: the
// model is then fetched again.
void drop_unsafe_models(std::map<std::string, Installed>& models) {
  for (auto it = models.begin(); it != models.end();) {
    if (is_plain_file_name(it->second.file)) {
      ++it;
      continue;
    }
    log_line_owned("state-model-dropped slot=" + log_text(it->first) + " reason=file-name");
    it = models.erase(it);
  }
}

std::string without_trailing_slashes(std::string_view url) {
  while (url.ends_with('/')) url.remove_suffix(1);
  return std::string(url);
}

}  // namespace

std::expected<State, Error> parse_state(std::string_view text) {
  auto value = json::parse(text);
  if (!value) return std::unexpected(value.error());
  if (value->type != Type::object) return std::unexpected(json::type_error(*value, "struct State"));
  State state;
  Record rec(*value, "struct State", kStateFields);
  rec.optional_with(0, state.server, read_server);
  // "thresholds" may be left out but not null.
  if (const Value* thresholds = rec.find(1)) {
    auto read = deserialize_thresholds(*thresholds);
    if (read) state.thresholds = *read;
    else rec.fail(read.error());
  }
  rec.optional(2, state.test_until)
      .defaulted(3, state.onboarding_complete)
      .defaulted(4, state.reported_off)
      .optional_with(5, state.tuning, read_tuning)
      .optional(6, state.tuning_checked_at);
  if (const Value* models = rec.find(7)) {
    auto read = read_models(*models);
    if (read) state.models = std::move(*read);
    else rec.fail(read.error());
  }
  if (const Value* developer = rec.find(8)) {
    auto read = read_developer(*developer);
    if (read) state.developer = std::move(*read);
    else rec.fail(read.error());
  }
  auto parsed = rec.finish(std::move(state));
  if (!parsed) return parsed;
  drop_unsafe_models(parsed->models);
  if (parsed->server && parsed->server->mode == ServerMode::managed &&
      without_trailing_slashes(parsed->server->base_url) == FORMER_MANAGED_BASE_URL)
    parsed->server->base_url = std::string(MANAGED_BASE_URL);
  return parsed;
}

State load_state(const std::filesystem::path& path) {
  const auto text = read_whole_file(path);
  if (!text) {
    if (text.error() == FileReadError::unreadable) log_line("state-read-failed error=unreadable");
    return State{};
  }
  auto state = parse_state(*text);
  if (!state) {
    log_line_owned("state-read-failed error=" + log_text(state.error().message));
    return State{};
  }
  return std::move(*state);
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::optional<std::filesystem::path> installed_model_path(const std::filesystem::path& models_folder,
                                                          const Installed& installed) {
  if (!is_plain_file_name(installed.file)) return std::nullopt;
  return models_folder / platform::path_from_utf8(installed.file);
}

}  // namespace wendloft
