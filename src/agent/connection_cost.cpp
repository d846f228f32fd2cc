#include "agent/connection_cost.hpp"

namespace wendloft {

// The network-cost service joins here when it arrives in the tree; until then
// the connection reads as not metered, as a system that cannot tell.
bool connection_metered() { return false; }

}  // namespace wendloft
