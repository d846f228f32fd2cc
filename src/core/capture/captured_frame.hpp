#pragma once
// Pixels of one display image read back to the CPU.
#include <cstdint>
#include <string>
#include <vector>

namespace wendloft {

// Tightly packed rows of B, G, R, A bytes (width × 4 bytes per row), in the
// orientation the user sees.
struct CapturedFrame {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Why a read gave no image: the system's text for the failed call.
struct CaptureError {
  std::string message;
};

}  // namespace wendloft
