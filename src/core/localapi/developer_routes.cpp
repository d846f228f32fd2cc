#include "core/localapi/developer_routes.hpp"

#include <filesystem>
#include <mutex>
#include <string>

#include "core/developer/override_ranges.hpp"
#include "core/json/writer.hpp"
#include "core/localapi/local_replies.hpp"
#include "core/localapi/status_document.hpp"
#include "core/log/log.hpp"
#include "core/modelsync/sync_models.hpp"
#include "core/onnx/model_slot.hpp"
#include "core/time/unix_time.hpp"

namespace wendloft {
namespace {

// `current` with each member of `changes` put in its key's place.
json::Value merged(json::Value current, const json::Value& changes) {
  for (const json::Member& change : changes.members) {
    bool replaced = false;
    for (json::Member& member : current.members)
      if (member.key == change.key) {
        member.value = change.value;
        replaced = true;
      }
    if (!replaced) current.members.push_back(change);
  }
  return current;
}

std::string developer_line(const Developer& developer) {
  json::Writer writer;
  write_developer(developer, writer);
  return "developer " + writer.take();
}

}  // namespace

Response put_developer(SessionHost& host, const std::optional<json::Value>& body,
                       const std::function<void()>& start_models_check) {
  if (!body || body->type != json::Type::object) return error_reply(400, "invalid");
  std::lock_guard lock(host.state_lock());
  State& state = host.state();
  auto read = read_developer(merged(developer_json(state.developer), *body));
  if (!read) return error_reply(400, "invalid");
  const Developer cleaned = clean_overrides(std::move(*read));
  if (cleaned != state.developer) {
    log_line(developer_line(cleaned));
    const bool model_changed = cleaned.stage2_model != state.developer.stage2_model;
    state.developer = cleaned;
    save_state(state);
    if (model_changed) start_models_check();
  }
  return {200, developer_json(state.developer)};
}

bool is_known_slot(std::string_view text) {
  for (const std::string_view id : SLOT_IDS)
    if (text == id) return true;
  return false;
}

bool delete_model_slot(SyncHost& host, std::string_view slot, std::int64_t now_ms) {
  SessionHost& session = host.session();
  Installed removed;
  {
    std::lock_guard lock(session.state_lock());
    State& state = session.state();
    const auto entry = state.models.find(std::string(slot));
    if (entry == state.models.end()) return false;
    removed = std::move(entry->second);
    state.models.erase(entry);
    save_state(state);
  }
  // Only a plain name inside "models" is ever deleted.
  if (!removed.file.empty())
    if (const auto path = installed_model_path(models_folder(), removed)) {
      std::error_code ignored;
      std::filesystem::remove(*path, ignored);
    }
  {
    std::lock_guard lock(host.model_notes_lock());
    host.model_notes()[std::string(slot)] = format_utc_ms(now_ms) + " deleted, the installer's copy";
  }
  log_line("model-deleted slot=" + std::string(slot));
  host.models_generation().fetch_add(1);
  return true;
}

}  // namespace wendloft
