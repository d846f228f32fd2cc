#include "support/fake_display_capture.hpp"

#include <cstring>

namespace wendloft::test {

FakeImage position_image(std::uint32_t width, std::uint32_t height) {
  FakeImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t pixel = position_pixel(x, y);
      std::memcpy(&image.bgra[(std::size_t{y} * width + x) * 4], &pixel, 4);
    }
  }
  return image;
}

std::uint32_t position_pixel(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t high = ((x >> 8) & 0x0f) | (((y >> 8) & 0x0f) << 4);
  return 0xff000000u | (high << 16) | ((y & 0xff) << 8) | (x & 0xff);
}

FakeImage solid_image(std::uint32_t width, std::uint32_t height, std::uint32_t bgra) {
  FakeImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::size_t offset = 0; offset < image.bgra.size(); offset += 4) std::memcpy(&image.bgra[offset], &bgra, 4);
  return image;
}

namespace {

using platform::DisplayError;

class FakeGpuDevice : public platform::SoftwareGpuDevice {
 public:
  explicit FakeGpuDevice(std::shared_ptr<FakeCaptureShared> shared) : shared_(std::move(shared)) {}

  std::expected<std::shared_ptr<platform::GpuTexture>, DisplayError> create_texture(
      const platform::TextureDescription& description) override {
    if (shared_->faults.texture_failures > 0) {
      --shared_->faults.texture_failures;
      return std::unexpected(DisplayError{"out of video memory"});
    }
    ++shared_->counts.textures;
    if (description.usage == platform::TextureUsage::staging) ++shared_->counts.staging_textures;
    return SoftwareGpuDevice::create_texture(description);
  }

  std::expected<std::shared_ptr<platform::ShaderResourceView>, DisplayError> create_shader_resource_view(
      const std::shared_ptr<platform::GpuTexture>& texture) override {
    if (shared_->faults.view_failures > 0) {
      --shared_->faults.view_failures;
      return std::unexpected(DisplayError{"view refused"});
    }
    return SoftwareGpuDevice::create_shader_resource_view(texture);
  }

 private:
  std::shared_ptr<FakeCaptureShared> shared_;
};

class FakeGpuContext : public platform::SoftwareGpuContext {
 public:
  explicit FakeGpuContext(std::shared_ptr<FakeCaptureShared> shared) : shared_(std::move(shared)) {}

  void copy_subresource_region(platform::GpuTexture& destination, std::uint32_t destination_level, std::uint32_t x,
                               std::uint32_t y, platform::GpuTexture& source, std::uint32_t source_level,
                               const std::optional<platform::TextureBox>& box) override {
    ++shared_->counts.copies;
    SoftwareGpuContext::copy_subresource_region(destination, destination_level, x, y, source, source_level, box);
  }
  void generate_mips(platform::ShaderResourceView& view) override {
    ++shared_->counts.mips;
    SoftwareGpuContext::generate_mips(view);
  }
  std::expected<platform::MappedTexture, DisplayError> map_read(platform::GpuTexture& staging) override {
    ++shared_->counts.maps;
    if (shared_->faults.map_failures > 0) {
      --shared_->faults.map_failures;
      return std::unexpected(DisplayError{"device removed"});
    }
    return SoftwareGpuContext::map_read(staging);
  }
  void unmap(platform::GpuTexture& staging) override {
    ++shared_->counts.unmaps;
    SoftwareGpuContext::unmap(staging);
  }
  void flush() override { ++shared_->counts.flushes; }

 private:
  std::shared_ptr<FakeCaptureShared> shared_;
};

class FakeDuplication : public platform::OutputDuplication {
 public:
  FakeDuplication(std::shared_ptr<FakeDisplayOutput> output, std::shared_ptr<FakeCaptureShared> shared,
                  std::uint32_t rotation)
      : output_(std::move(output)), script_(output_->script()), shared_(std::move(shared)), rotation_(rotation) {}

  std::uint32_t rotation() const override { return rotation_; }

  std::expected<platform::AcquiredFrame, platform::AcquireError> acquire_next_frame(std::uint32_t) override {
    ++shared_->counts.acquires;
    if (lost_) return std::unexpected(platform::AcquireError{false, "access lost"});
    if (script_.empty()) return std::unexpected(platform::AcquireError{true, "wait timed out"});
    FakeAcquireStep step = std::move(script_.front());
    script_.pop_front();
    switch (step.kind) {
      case FakeAcquireKind::unchanged:
        return std::unexpected(platform::AcquireError{true, "wait timed out"});
      case FakeAcquireKind::no_present:
        return platform::AcquiredFrame{};
      case FakeAcquireKind::lost:
        lost_ = true;
        return std::unexpected(platform::AcquireError{false, "access lost"});
      case FakeAcquireKind::release_fails:
        release_fails_ = true;
        [[fallthrough]];
      case FakeAcquireKind::new_image:
        break;
    }
    image_ = std::move(step.image);
    auto texture = std::make_shared<platform::SoftwareTexture>(image_.width, image_.height, image_.bgra.data(),
                                                               image_.width * 4);
    return platform::AcquiredFrame{++present_time_, std::move(texture)};
  }

  std::expected<void, DisplayError> release_frame() override {
    ++shared_->counts.releases;
    if (release_fails_) {
      release_fails_ = false;
      lost_ = true;
      return std::unexpected(DisplayError{"access lost"});
    }
    return {};
  }

 private:
  std::shared_ptr<FakeDisplayOutput> output_;
  std::deque<FakeAcquireStep>& script_;
  std::shared_ptr<FakeCaptureShared> shared_;
  std::uint32_t rotation_;
  FakeImage image_;
  std::int64_t present_time_ = 0;
  bool lost_ = false;
  bool release_fails_ = false;
};

class FakeAdapter : public platform::DisplayAdapter {
 public:
  FakeAdapter(FakeAdapterSpec& layout, std::shared_ptr<FakeCaptureShared> shared)
      : layout_(layout), shared_(std::move(shared)) {}

  std::shared_ptr<platform::DisplayOutput> output(std::uint32_t index) override {
    if (index >= layout_.outputs.size()) return nullptr;
    return layout_.outputs[index];
  }

  std::expected<platform::DeviceAndContext, DisplayError> create_device() override {
    if (layout_.device_fails) return std::unexpected(DisplayError{"no suitable device"});
    ++shared_->counts.devices;
    return platform::DeviceAndContext{std::make_shared<FakeGpuDevice>(shared_),
                                      std::make_shared<FakeGpuContext>(shared_)};
  }

 private:
  FakeAdapterSpec& layout_;
  std::shared_ptr<FakeCaptureShared> shared_;
};

class FakeFactory : public platform::DisplayFactory {
 public:
  FakeFactory(FakeDisplaySystem& system, std::shared_ptr<FakeCaptureShared> shared)
      : system_(system), shared_(std::move(shared)) {}

  std::shared_ptr<platform::DisplayAdapter> adapter(std::uint32_t index) override {
    if (index >= system_.adapters.size()) return nullptr;
    return std::make_shared<FakeAdapter>(system_.adapters[index], shared_);
  }

 private:
  FakeDisplaySystem& system_;
  std::shared_ptr<FakeCaptureShared> shared_;
};

}  // namespace

FakeDisplaySystem::FakeDisplaySystem() : shared_(std::make_shared<FakeCaptureShared>()) {}

FakeAdapterSpec& FakeDisplaySystem::add_adapter() { return adapters.emplace_back(); }

FakeDisplayOutput& FakeDisplaySystem::add_output(FakeAdapterSpec& adapter, platform::DesktopRect desktop,
                                                 std::uint32_t rotation) {
  return *adapter.outputs.emplace_back(std::make_shared<FakeDisplayOutput>(shared_, desktop, rotation));
}

std::expected<std::shared_ptr<platform::DisplayFactory>, DisplayError> FakeDisplaySystem::create_factory() {
  if (factory_error) return std::unexpected(DisplayError{*factory_error});
  ++shared_->counts.factories;
  return std::make_shared<FakeFactory>(*this, shared_);
}

void FakeDisplayOutput::push(FakeAcquireKind kind, FakeImage image) {
  script_.push_back(FakeAcquireStep{kind, std::move(image)});
}

std::expected<platform::OutputDescription, DisplayError> FakeDisplayOutput::description() {
  if (description_fails) return std::unexpected(DisplayError{"description unavailable"});
  return platform::OutputDescription{desktop_, attached};
}

std::expected<std::shared_ptr<platform::OutputDuplication>, DisplayError> FakeDisplayOutput::duplicate_output(
    platform::GpuDevice&) {
  if (duplicate_failures > 0) {
    --duplicate_failures;
    return std::unexpected(DisplayError{"duplication unavailable"});
  }
  ++shared_->counts.duplications;
  return std::make_shared<FakeDuplication>(shared_from_this(), shared_, rotation);
}

}  // namespace wendloft::test
