#include "platform/dpi_awareness.hpp"

namespace wendloft::platform {

void make_per_monitor_dpi_aware() {}

}  // namespace wendloft::platform
