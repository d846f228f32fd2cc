#pragma once
// The Developer page's local requests: the overrides, and the deletion of a
// downloaded model so that the installer's copy is used again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/json/value.hpp"
#include "core/pipe/pipe_messages.hpp"
#include "core/state/session.hpp"
#include "core/sync/sync_host.hpp"

namespace wendloft {

// PUT "/local/developer": merges the body's members into the stored overrides,
// cleans the result by OVERRIDE_RANGES and, when that changed anything, saves
// and logs it ("developer {record}") and calls `start_models_check` when
// "stage2Model" changed. 200 with developer_json of the overrides, or 400
// "invalid" with nothing changed. The state lock is held throughout.
Response put_developer(SessionHost& host, const std::optional<json::Value>& body,
                       const std::function<void()>& start_models_check);

// One of the model slot ids, exactly.
bool is_known_slot(std::string_view text);

// Removes the slot's downloaded model: its entry (saved), its file in "models"
// when the entry names a plain file (a failure ignored), a note, a log line and
// a raised models generation. False, with nothing done, without an entry.
bool delete_model_slot(SyncHost& host, std::string_view slot, std::int64_t now_ms);

}  // namespace wendloft
