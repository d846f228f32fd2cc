#include "core/modelsync/sync_models.hpp"

#include <set>
#include <system_error>
#include <variant>
#include <vector>

#include "core/api/reply_record.hpp"
#include "core/effective/effective_settings.hpp"
#include "core/files/data_folder.hpp"
#include "core/http/request.hpp"
#include "core/log/log.hpp"
#include "core/modelsync/download_sink.hpp"
#include "core/modelsync/model_info.hpp"
#include "core/text/ascii.hpp"
#include "core/time/unix_time.hpp"
#include "platform/utf8_path.hpp"

namespace wendloft {

namespace {

namespace fs = std::filesystem;


struct SlotNone {};
struct SlotCurrent {};
struct SlotDeferred {};
struct SlotInstalled {
  Installed installed;
};
struct SlotFailed {
  std::string message;
};
using SlotOutcome = std::variant<SlotNone, SlotCurrent, SlotDeferred, SlotInstalled, SlotFailed>;

// The slots checked: marqo and freepik always, mobilenet only while it is the
// effective closer-look model.
std::vector<ModelSlot> slots_to_check(SessionHost& host) {
  EffectiveSettings settings;
  {
    std::lock_guard lock(host.state_lock());
    const State& state = host.state();
    settings = build_effective_settings(state.tuning, state.thresholds.digest, state.thresholds.urgent,
                                        state.developer);
  }
  std::vector<ModelSlot> slots{ModelSlot::marqo, ModelSlot::freepik};
  if (settings.stage2_model == Stage2Model::mobilenet) slots.push_back(ModelSlot::mobilenet);
  return slots;
}

// What the agent has for a slot: the record decides whether or not its file is
// still there; without a record, the installer's copy.
std::optional<std::string> current_sha256(SyncHost& host, ModelSlot slot) {
  SessionHost& state_host = host.session();
  {
    std::lock_guard lock(state_host.state_lock());
    const auto& models = state_host.state().models;
    if (auto it = models.find(std::string(slot_info(slot).server_id)); it != models.end()) return it->second.sha256;
  }
  return file_sha256(host.installer_model_path(slot));
}

std::expected<ModelInfo, SlotOutcome> request_model_info(const ApiSession& session, std::string_view slot_id) {
  auto body = api_request(session, "GET", "v1/model?slot=" + std::string(slot_id), std::nullopt);
  if (!body) {
    const RequestError& error = body.error();
    if (error.kind == RequestError::Kind::http && error.status == 404) return std::unexpected(SlotNone{});
    return std::unexpected(SlotFailed{to_text(error)});
  }
  auto info = read_reply(*body, read_model_info);
  if (!info) return std::unexpected(SlotFailed{"Transport"});
  if (!is_valid_model_info(*info)) return std::unexpected(SlotFailed{"invalid manifest entry"});
  return std::move(*info);
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Streams the model to "{file}.part", checks it and renames it into place.
SlotOutcome download_model(const ApiSession& session, const ModelInfo& info, const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return SlotFailed{error.message()};
  const std::string file_name = model_file_name(info);
  const fs::path part = folder / platform::path_from_utf8(file_name + ".part");
  auto file = platform::create_file(part);
  if (!file) return SlotFailed{file.error()};

  DownloadSink sink(info.bytes, std::move(*file));
  const std::string url = join_url(session.base_url, "v1/model/" + *model_name_from_url(info.url));
  std::optional<std::string_view> token;
  if (session.token) token = *session.token;
  const auto status = http_get_stream(session.http, url, token, [&](std::string_view chunk) { return sink.accept(chunk); });
  sink.close();
  if (sink.failed() || !status) {
    remove_quietly(part);
    return SlotFailed{sink.failed() ? "too large or disk write failed" : "download failed"};
  }
  if (*status != 200) {
    remove_quietly(part);
    return SlotFailed{"http " + std::to_string(*status)};
  }
  const std::string digest = sink.digest();
  if (sink.received() != info.bytes || !equals_ascii_case_insensitive(digest, info.sha256)) {
    remove_quietly(part);
    return SlotFailed{"checksum mismatch (" + std::to_string(sink.received()) + " of " + std::to_string(info.bytes) +
                      " bytes)"};
  }
  // A failed rename leaves the ".part" file for the clean-up.
  if (auto renamed = platform::replace_file(part, folder / platform::path_from_utf8(file_name)); !renamed) return SlotFailed{renamed.error()};
  return SlotInstalled{Installed{info.version, digest, file_name}};
}

SlotOutcome check_slot(SyncHost& host, const ApiSession& session, ModelSlot slot, bool deferred,
                       const fs::path& folder) {
  const std::optional<std::string> current = current_sha256(host, slot);
  auto info = request_model_info(session, slot_info(slot).server_id);
  if (!info) return info.error();
  if (current && equals_ascii_case_insensitive(*current, info->sha256)) return SlotCurrent{};
  if (deferred) return SlotDeferred{};
  return download_model(session, *info, folder);
}

std::string slot_log_line(const SlotOutcome& outcome, std::string_view slot_id, std::int64_t ms) {
  const std::string slot = "slot=" + std::string(slot_id);
  if (std::holds_alternative<SlotNone>(outcome)) return "model-none " + slot;
  if (std::holds_alternative<SlotCurrent>(outcome)) return "model-current " + slot;
  if (std::holds_alternative<SlotDeferred>(outcome)) return "model-deferred " + slot + " metered=1";
  if (const auto* installed = std::get_if<SlotInstalled>(&outcome)) {
    return "model-installed " + slot + " version=" + log_text(installed->installed.version) +
           " ms=" + std::to_string(ms);
  }
  return "model-failed " + slot + " " + log_text(std::get<SlotFailed>(outcome).message);
}

// Removes every ".onnx" and ".part" entry that no record names.
void clean_models_folder(SessionHost& host, const fs::path& folder) {
  std::lock_guard lock(host.state_lock());
  std::set<std::string> kept;
  for (const auto& [slot, installed] : host.state().models) {
    if (!installed.file.empty()) kept.insert(installed.file);
  }
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  std::vector<fs::path> doomed;
  for (const auto& entry : entries) {
    const std::string name = platform::path_to_utf8(entry.path().filename());
    if ((name.ends_with(".onnx") || name.ends_with(".part")) && !kept.contains(name)) doomed.push_back(entry.path());
  }
  for (const auto& path : doomed) remove_quietly(path);
}

}  // namespace

fs::path models_folder() { return data_folder() / "models"; }

std::optional<std::string> file_sha256(const fs::path& path) {
  const auto measured = sha256_of_file(path);
  if (!measured) return std::nullopt;
  return digest_hex(measured->digest);
}

void sync_models(SyncHost& host, const ApiSession& session) {
  std::unique_lock check(host.models_check_lock(), std::try_to_lock);
  if (!check.owns_lock()) {
    log_line("models-check-skipped already-running");
    return;
  }
  SessionHost& state_host = host.session();
  const fs::path folder = models_folder();
  bool deferred = false;
  if (host.network_cost().is_metered_connection()) {
    std::lock_guard lock(state_host.state_lock());
    deferred = !state_host.state().developer.metered_downloads;
  }

  bool installed_any = false;
  for (const ModelSlot slot : slots_to_check(state_host)) {
    const std::string_view slot_id = slot_info(slot).server_id;
    const std::int64_t start = now_unix_ms();
    const SlotOutcome outcome = check_slot(host, session, slot, deferred, folder);
    const std::int64_t now = now_unix_ms();
    const std::string line = slot_log_line(outcome, slot_id, now - start);
    log_line(line);
    if (std::holds_alternative<SlotDeferred>(outcome) || std::holds_alternative<SlotFailed>(outcome)) {
      host.models_recheck() = true;
    }
    {
      std::lock_guard lock(host.model_notes_lock());
      host.model_notes()[std::string(slot_id)] = format_utc_ms(now) + " " + line;
    }
    if (const auto* installed = std::get_if<SlotInstalled>(&outcome)) {
      std::lock_guard lock(state_host.state_lock());
      State& state = state_host.state();
      auto& record = state.models[std::string(slot_id)];
      if (record != installed->installed) {
        record = installed->installed;
        save_state(state);
      }
      installed_any = true;
    }
  }
  clean_models_folder(state_host, folder);
  if (installed_any) ++host.models_generation();
}

void check_models_now(SyncHost& host) {
  const auto snapshot = session_snapshot(host.session());
  if (!snapshot) return;
  sync_models(host, api_session(*snapshot, host.http()));
}

}  // namespace wendloft
