#pragma once
// Textures, views and an immediate context kept in CPU memory, for display
// backends without a GPU API: copies are row copies and mips are made by a
// 2x2 box filter.
#include <cstdint>
#include <vector>

#include "platform/display_capture.hpp"

namespace wendloft::platform {

class SoftwareTexture : public GpuTexture {
 public:
  // A texture that owns tightly packed storage for every level.
  explicit SoftwareTexture(const TextureDescription& description);
  // A one-level texture over pixels someone else owns (they must outlive it).
  // With `alpha_is_padding` the fourth byte of each pixel means nothing, and a
  // copy out of the texture writes it as 0xFF (opaque) in the same pass.
  SoftwareTexture(std::uint32_t width, std::uint32_t height, std::uint8_t* pixels, std::uint32_t row_pitch,
                  bool alpha_is_padding = false);

  TextureDescription description() const override { return description_; }

  std::uint32_t level_width(std::uint32_t level) const;
  std::uint32_t level_height(std::uint32_t level) const;
  std::uint32_t row_pitch(std::uint32_t level) const;
  std::uint8_t* level_data(std::uint32_t level);
  bool alpha_is_padding() const { return alpha_is_padding_; }

 private:
  TextureDescription description_;
  std::vector<std::vector<std::uint8_t>> levels_;
  std::uint8_t* external_ = nullptr;
  std::uint32_t external_pitch_ = 0;
  bool alpha_is_padding_ = false;
};

class SoftwareShaderResourceView : public ShaderResourceView {
 public:
  explicit SoftwareShaderResourceView(std::shared_ptr<SoftwareTexture> texture) : texture_(std::move(texture)) {}
  SoftwareTexture& texture() const { return *texture_; }

 private:
  std::shared_ptr<SoftwareTexture> texture_;
};

class SoftwareGpuDevice : public GpuDevice {
 public:
  std::expected<std::shared_ptr<GpuTexture>, DisplayError> create_texture(
      const TextureDescription& description) override;
  std::expected<std::shared_ptr<ShaderResourceView>, DisplayError> create_shader_resource_view(
      const std::shared_ptr<GpuTexture>& texture) override;
};

class SoftwareGpuContext : public GpuContext {
 public:
  void copy_subresource_region(GpuTexture& destination, std::uint32_t destination_level, std::uint32_t x,
                               std::uint32_t y, GpuTexture& source, std::uint32_t source_level,
                               const std::optional<TextureBox>& box) override;
  void generate_mips(ShaderResourceView& view) override;
  std::expected<MappedTexture, DisplayError> map_read(GpuTexture& staging) override;
  void unmap(GpuTexture& staging) override;
  void flush() override {}
};

// Halves one B, G, R, A image with a 2x2 box filter (edge pixels repeat on odd sides).
void box_filter_half(const std::uint8_t* source, std::uint32_t source_width, std::uint32_t source_height,
                     std::uint32_t source_pitch, std::uint8_t* target, std::uint32_t target_width,
                     std::uint32_t target_height, std::uint32_t target_pitch);

}  // namespace wendloft::platform
