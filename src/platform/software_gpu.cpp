#include "platform/software_gpu.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wendloft::platform {

namespace {
std::uint32_t shifted(std::uint32_t size, std::uint32_t level) { return level >= 32 ? 1 : std::max(1u, size >> level); }

// Copies B, G, R, A pixels with every alpha set to 0xFF, in one pass.
void copy_opaque(std::uint8_t* to, const std::uint8_t* from, std::uint32_t pixels) {
  for (std::uint32_t i = 0; i < pixels; ++i) {
    std::uint32_t pixel;
    std::memcpy(&pixel, from + std::size_t{i} * 4, 4);
    static_assert(std::endian::native == std::endian::little, "the fourth byte is the top one");
    pixel |= 0xFF000000u;
    std::memcpy(to + std::size_t{i} * 4, &pixel, 4);
  }
}
}  // namespace

SoftwareTexture::SoftwareTexture(const TextureDescription& description) : description_(description) {
  description_.mip_levels = std::max(1u, description_.mip_levels);
  levels_.resize(description_.mip_levels);
  for (std::uint32_t level = 0; level < description_.mip_levels; ++level) {
    levels_[level].assign(std::size_t{level_width(level)} * level_height(level) * 4, 0);
  }
}

SoftwareTexture::SoftwareTexture(std::uint32_t width, std::uint32_t height, std::uint8_t* pixels,
                                 std::uint32_t row_pitch, bool alpha_is_padding)
    : external_(pixels), external_pitch_(row_pitch), alpha_is_padding_(alpha_is_padding) {
  description_.width = width;
  description_.height = height;
}

std::uint32_t SoftwareTexture::level_width(std::uint32_t level) const { return shifted(description_.width, level); }
std::uint32_t SoftwareTexture::level_height(std::uint32_t level) const {
  return shifted(description_.height, level);
}
std::uint32_t SoftwareTexture::row_pitch(std::uint32_t level) const {
  return external_ != nullptr ? external_pitch_ : level_width(level) * 4;
}
std::uint8_t* SoftwareTexture::level_data(std::uint32_t level) {
  return external_ != nullptr ? external_ : levels_[level].data();
}

std::expected<std::shared_ptr<GpuTexture>, DisplayError> SoftwareGpuDevice::create_texture(
    const TextureDescription& description) {
  if (description.width == 0 || description.height == 0) {
    return std::unexpected(DisplayError{"texture size must not be zero"});
  }
  return std::make_shared<SoftwareTexture>(description);
}

std::expected<std::shared_ptr<ShaderResourceView>, DisplayError> SoftwareGpuDevice::create_shader_resource_view(
    const std::shared_ptr<GpuTexture>& texture) {
  auto software = std::dynamic_pointer_cast<SoftwareTexture>(texture);
  if (!software) return std::unexpected(DisplayError{"the texture belongs to another device"});
  return std::make_shared<SoftwareShaderResourceView>(std::move(software));
}

void SoftwareGpuContext::copy_subresource_region(GpuTexture& destination, std::uint32_t destination_level,
                                                 std::uint32_t x, std::uint32_t y, GpuTexture& source,
                                                 std::uint32_t source_level, const std::optional<TextureBox>& box) {
  auto& target = dynamic_cast<SoftwareTexture&>(destination);
  auto& from = dynamic_cast<SoftwareTexture&>(source);
  const std::uint32_t source_width = from.level_width(source_level);
  const std::uint32_t source_height = from.level_height(source_level);
  const TextureBox area = box.value_or(TextureBox{0, 0, source_width, source_height});
  const std::uint32_t right = std::min(area.right, source_width);
  const std::uint32_t bottom = std::min(area.bottom, source_height);
  if (area.left >= right || area.top >= bottom) return;
  const std::uint32_t target_width = target.level_width(destination_level);
  const std::uint32_t target_height = target.level_height(destination_level);
  if (x >= target_width || y >= target_height) return;
  const std::uint32_t columns = std::min(right - area.left, target_width - x);
  const std::uint32_t rows = std::min(bottom - area.top, target_height - y);
  const std::uint8_t* from_pixels = from.level_data(source_level);
  std::uint8_t* to_pixels = target.level_data(destination_level);
  const std::size_t from_pitch = from.row_pitch(source_level);
  const std::size_t to_pitch = target.row_pitch(destination_level);
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::uint8_t* to = to_pixels + (y + row) * to_pitch + std::size_t{x} * 4;
    const std::uint8_t* from_row = from_pixels + (area.top + row) * from_pitch + std::size_t{area.left} * 4;
    if (from.alpha_is_padding()) {
      copy_opaque(to, from_row, columns);
    } else {
      std::memcpy(to, from_row, std::size_t{columns} * 4);
    }
  }
}

void SoftwareGpuContext::generate_mips(ShaderResourceView& view) {
  SoftwareTexture& texture = dynamic_cast<SoftwareShaderResourceView&>(view).texture();
  const std::uint32_t levels = texture.description().mip_levels;
  for (std::uint32_t level = 1; level < levels; ++level) {
    box_filter_half(texture.level_data(level - 1), texture.level_width(level - 1), texture.level_height(level - 1),
                    texture.row_pitch(level - 1), texture.level_data(level), texture.level_width(level),
                    texture.level_height(level), texture.row_pitch(level));
  }
}

std::expected<MappedTexture, DisplayError> SoftwareGpuContext::map_read(GpuTexture& staging) {
  auto& texture = dynamic_cast<SoftwareTexture&>(staging);
  if (!texture.description().cpu_read) return std::unexpected(DisplayError{"the texture cannot be read by the CPU"});
  return MappedTexture{texture.level_data(0), texture.row_pitch(0)};
}

void SoftwareGpuContext::unmap(GpuTexture&) {}

void box_filter_half(const std::uint8_t* source, std::uint32_t source_width, std::uint32_t source_height,
                     std::uint32_t source_pitch, std::uint8_t* target, std::uint32_t target_width,
                     std::uint32_t target_height, std::uint32_t target_pitch) {
  // Columns whose 2x2 block lies wholly inside the source take the fast path.
  const std::uint32_t whole_columns = std::min(target_width, source_width / 2);
  for (std::uint32_t row = 0; row < target_height; ++row) {
    const std::uint32_t top = std::min(row * 2, source_height - 1);
    const std::uint32_t bottom = std::min(row * 2 + 1, source_height - 1);
    const std::uint8_t* upper = source + std::size_t{top} * source_pitch;
    const std::uint8_t* lower = source + std::size_t{bottom} * source_pitch;
    std::uint8_t* out = target + std::size_t{row} * target_pitch;
    for (std::uint32_t column = 0; column < whole_columns; ++column) {
      const std::uint8_t* a = upper + std::size_t{column} * 8;
      const std::uint8_t* b = lower + std::size_t{column} * 8;
      std::uint8_t* pixel = out + std::size_t{column} * 4;
      for (std::size_t channel = 0; channel < 4; ++channel) {
        pixel[channel] = static_cast<std::uint8_t>((a[channel] + a[channel + 4] + b[channel] + b[channel + 4] + 2) / 4);
      }
    }
    for (std::uint32_t column = whole_columns; column < target_width; ++column) {
      const std::size_t left = std::size_t{std::min(column * 2, source_width - 1)} * 4;
      const std::size_t right = std::size_t{std::min(column * 2 + 1, source_width - 1)} * 4;
      for (std::size_t channel = 0; channel < 4; ++channel) {
        const unsigned sum = upper[left + channel] + upper[right + channel] + lower[left + channel] +
                             lower[right + channel];
        out[std::size_t{column} * 4 + channel] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
}

}  // namespace wendloft::platform
