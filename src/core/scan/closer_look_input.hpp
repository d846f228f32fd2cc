#pragma once
// The image work of the closer look: the skin share of a region and the square
// model input cut for it.
#include <cstdint>
#include <expected>
#include <vector>

#include "core/capture/capture_output.hpp"
#include "core/capture/captured_frame.hpp"
#include "core/scoring/region_types.hpp"
#include "core/vision/image_view.hpp"

namespace wendloft {

// The share of skin-coloured pixels (by Cr and Cb) over every second pixel of
// every second row of the region, from its top-left corner; 0 when nothing is
// sampled. The region is clipped to the image.
float skin_share(const ImageView& image, const RegionRect& region);

// Bilinear resampling of B, G, R, A pixels to `side` × `side` (sample centres at
// (i + 0.5) × size / side − 0.5, clamped to the image; each channel rounded),
// with A = 255.
std::vector<std::uint8_t> resize_square(const CapturedFrame& source, std::uint32_t side);

// The region (in analysis-image pixels) cut from the display's image at the
// coarsest level where its longer side is still at least `side`, resized to
// `side` × `side`.
std::expected<std::vector<std::uint8_t>, CaptureError> closer_look_input(std::vector<CaptureOutput>& outputs,
                                                                         std::size_t display, const RegionRect& region,
                                                                         std::uint32_t analysis_level,
                                                                         std::uint32_t side);

}  // namespace wendloft
