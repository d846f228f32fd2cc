#pragma once
// The result of one upload and what the status page shows of the last one.
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "core/thresholds/thresholds.hpp"

namespace wendloft {

struct SyncOk {
  ServerSettings settings;
  std::size_t sent = 0;
};
struct SyncDroppedInvalid {
  std::size_t count = 0;  // sent and dropped for good
};
struct SyncUnauthorized {};
struct SyncFailed {};

using SyncOutcome = std::variant<SyncOk, SyncDroppedInvalid, SyncUnauthorized, SyncFailed>;

// "ok events=3", "dropped-invalid count=2", "unauthorized", "failed".
std::string outcome_text(const SyncOutcome& outcome);

struct SyncStatus {
  std::optional<std::string> last_at;      // UTC time of the last round that ended Ok
  std::optional<std::string> last_result;  // the outcome text of the last round
};

}  // namespace wendloft
