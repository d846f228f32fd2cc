#include "core/icon/app_icon.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace wendloft {

namespace {

struct Direction {
  float cos;
  float sin;
};

std::array<Direction, 8> ray_directions() {
  std::array<Direction, 8> directions{};
  for (std::size_t k = 0; k < directions.size(); ++k) {
    const float angle = static_cast<float>(k) * (std::numbers::pi_v<float> / 4.0f);
    directions[k] = {std::cos(angle), std::sin(angle)};
  }
  return directions;
}

}  // namespace

std::vector<std::uint8_t> draw_app_icon(std::uint32_t size, std::uint32_t colour) {
  static const std::array<Direction, 8> kRays = ray_directions();
  const auto n = static_cast<float>(size);
  const float centre = 0.5f * n;
  const float disc_radius = 0.25f * n;
  const float ray_start = 0.34f * n;
  const float ray_end = 0.48f * n;
  const float ray_half_width = 0.06f * n;
  const auto red = static_cast<std::uint8_t>(colour & 0xFF);
  const auto green = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  const auto blue = static_cast<std::uint8_t>((colour >> 16) & 0xFF);

  const auto covered = [&](float x, float y) {
    if (std::sqrt(x * x + y * y) <= disc_radius) return true;
    for (const Direction& ray : kRays) {
      const float along = x * ray.cos + y * ray.sin;
      const float across = -x * ray.sin + y * ray.cos;
      if (along >= ray_start && along <= ray_end && std::fabs(across) <= ray_half_width) return true;
    }
    return false;
  };

  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  std::size_t out = 0;
  for (std::uint32_t i = 0; i < size; ++i) {
    for (std::uint32_t j = 0; j < size; ++j) {
      unsigned samples = 0;
      for (int k = 0; k < 4; ++k) {
        const float y = static_cast<float>(i) + (static_cast<float>(k) + 0.5f) * 0.25f - centre;
        for (int l = 0; l < 4; ++l) {
          const float x = static_cast<float>(j) + (static_cast<float>(l) + 0.5f) * 0.25f - centre;
          if (covered(x, y)) ++samples;
        }
      }
      pixels[out++] = red;
      pixels[out++] = green;
      pixels[out++] = blue;
      pixels[out++] = static_cast<std::uint8_t>(samples * 255 / 16);
    }
  }
  return pixels;
}

}  // namespace wendloft
