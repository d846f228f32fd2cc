#include "core/ocr/ocr_setup.hpp"

#include <fmt/format.h>

#include "core/capture/mip_levels.hpp"

namespace wendloft {

OcrSetup prepare_ocr(std::unique_ptr<platform::OcrEngine> engine) {
  OcrSetup setup;
  if (!engine) {
    setup.description = "unavailable (no OCR language installed)";
    return setup;
  }
  if (auto dimension = engine->max_image_dimension()) setup.max_dimension = *dimension;
  auto tag = engine->recognizer_language_tag();
  setup.description = fmt::format("on ({})", tag ? *tag : std::string());
  setup.engine = std::move(engine);
  return setup;
}

std::uint32_t ocr_read_level(std::uint32_t longer_side, std::uint32_t mip_levels, std::uint32_t max_dimension) {
  std::uint32_t level = 0;
  const auto has_next = [&](std::uint32_t l) { return l + 1 < mip_levels; };
  while (has_next(level) && mip_size(longer_side, level + 1) > 1'499) ++level;
  while (mip_size(longer_side, level) > max_dimension && has_next(level)) ++level;
  return level;
}

}  // namespace wendloft
