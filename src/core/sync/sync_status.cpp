#include "core/sync/sync_status.hpp"

#include <type_traits>

namespace wendloft {

std::string outcome_text(const SyncOutcome& outcome) {
  return std::visit(
      [](const auto& o) -> std::string {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, SyncOk>) return "ok events=" + std::to_string(o.sent);
        else if constexpr (std::is_same_v<T, SyncDroppedInvalid>) return "dropped-invalid count=" + std::to_string(o.count);
        else if constexpr (std::is_same_v<T, SyncUnauthorized>) return "unauthorized";
        else return "failed";
      },
      outcome);
}

}  // namespace wendloft
