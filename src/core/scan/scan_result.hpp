#pragma once
// What one scan tick hands back to the scanner thread.
#include <cstdint>
#include <vector>

#include "core/queue/outgoing_event.hpp"

namespace wendloft {

// The tray balloon a tick asks for.
enum ScanWarning : std::uint8_t { WARNING_CONTENT = 0, WARNING_TEST = 1, WARNING_NONE = 2 };

struct ScanResult {
  std::vector<OutgoingEvent> events;
  double score = 0;        // the tick's final score; 0 while a finding is held
  bool follow_up = false;  // a held finding waits for a second capture (about 4 s later)
  std::uint8_t warning = WARNING_NONE;
};

}  // namespace wendloft
