#pragma once
// Display rotation: regions given in the user's orientation mapped onto the
// unrotated texture, and read-back pixels turned into the user's orientation.
#include <cstdint>
#include <vector>

#include "core/capture/captured_frame.hpp"
#include "platform/display_capture.hpp"

namespace wendloft {

// A rectangle in the user's orientation at one mip level.
struct CaptureRegion {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const CaptureRegion&, const CaptureRegion&) = default;
};

// Clamps a region to a W × H image (the size the user sees); never empty.
CaptureRegion clamp_region(const CaptureRegion& region, std::uint32_t width, std::uint32_t height);

// The texture box of a clamped region on a display of `rotation` that the user
// sees as W × H.
platform::TextureBox region_to_texture_box(const CaptureRegion& clamped, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t rotation);

// Turns tightly packed B, G, R, A pixels of a w × h texture area into the user's
// orientation.
CapturedFrame rotate_to_user(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                             std::uint32_t rotation);

}  // namespace wendloft
