#pragma once
// A rectangle in desktop coordinates (right and bottom exclusive), as displays
// and windows report them.
#include <cstdint>

namespace wendloft::platform {

struct DesktopRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const DesktopRect&, const DesktopRect&) = default;
};

}  // namespace wendloft::platform
