#include "agent/last_sync_round.hpp"

namespace wendloft {

// The sync round and the model check join here as they arrive in the tree;
// until then a last round and a requested check do nothing.
void last_sync_round(bool, std::string_view) {}

void start_models_check() {}

}  // namespace wendloft
