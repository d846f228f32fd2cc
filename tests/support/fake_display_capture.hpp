#pragma once
// A scriptable display capture: adapters and outputs as a test lays them out,
// desktop images and failures handed out in script order, textures kept in CPU
// memory, and every call counted.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_capture.hpp"
#include "platform/software_gpu.hpp"

namespace wendloft::test {

struct FakeImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgra;  // tightly packed
};

// An image whose every pixel tells where it is: B = x, G = y (low bytes),
// R = the high bits of both, A = 255.
FakeImage position_image(std::uint32_t width, std::uint32_t height);
// The pixel a position image holds at (x, y).
std::uint32_t position_pixel(std::uint32_t x, std::uint32_t y);
// One solid colour (B, G, R, A packed little-endian as 0xAARRGGBB).
FakeImage solid_image(std::uint32_t width, std::uint32_t height, std::uint32_t bgra);

enum class FakeAcquireKind {
  new_image,     // a desktop image with a last-present time
  unchanged,     // the wait times out
  no_present,    // a frame with a last-present time of 0 and no resource
  lost,          // access lost: this duplication fails from now on
  release_fails  // a new image whose release fails
};

struct FakeAcquireStep {
  FakeAcquireKind kind = FakeAcquireKind::unchanged;
  FakeImage image;
};

struct FakeCaptureCounts {
  int factories = 0;
  int devices = 0;
  int duplications = 0;
  int acquires = 0;
  int releases = 0;
  int textures = 0;          // created, of any kind
  int staging_textures = 0;  // created with staging usage
  int copies = 0;
  int mips = 0;
  int maps = 0;
  int unmaps = 0;
  int flushes = 0;
};

// Failures the next calls of the devices and contexts give.
struct FakeCaptureFaults {
  int texture_failures = 0;  // the next this many texture creations fail
  int view_failures = 0;
  int map_failures = 0;
};

struct FakeCaptureShared {
  FakeCaptureCounts counts;
  FakeCaptureFaults faults;
};

class FakeDisplayOutput;

struct FakeAdapterSpec {
  bool device_fails = false;
  std::vector<std::shared_ptr<FakeDisplayOutput>> outputs;
};

class FakeDisplaySystem : public platform::DisplaySystem {
 public:
  FakeDisplaySystem();

  // Lays out an adapter; outputs are added with add_output.
  FakeAdapterSpec& add_adapter();
  // Adds an attached output with duplication to `adapter`.
  FakeDisplayOutput& add_output(FakeAdapterSpec& adapter, platform::DesktopRect desktop, std::uint32_t rotation = 1);

  std::optional<std::string> factory_error;
  const FakeCaptureCounts& counts() const { return shared_->counts; }
  FakeCaptureFaults& faults() { return shared_->faults; }

  std::expected<std::shared_ptr<platform::DisplayFactory>, platform::DisplayError> create_factory() override;

  std::deque<FakeAdapterSpec> adapters;

 private:
  std::shared_ptr<FakeCaptureShared> shared_;
};

class FakeDisplayOutput : public platform::DisplayOutput, public std::enable_shared_from_this<FakeDisplayOutput> {
 public:
  FakeDisplayOutput(std::shared_ptr<FakeCaptureShared> shared, platform::DesktopRect desktop,
                    std::uint32_t rotation_of_duplication)
      : rotation(rotation_of_duplication), shared_(std::move(shared)), desktop_(desktop) {}

  // Queues what the next acquires see; an empty script means "unchanged".
  void push(FakeAcquireKind kind, FakeImage image = {});
  void push_image(FakeImage image) { push(FakeAcquireKind::new_image, std::move(image)); }

  std::uint32_t rotation;  // of the duplications made from now on
  bool attached = true;
  bool duplicable = true;
  bool description_fails = false;
  int duplicate_failures = 0;  // the next this many duplications fail

  std::expected<platform::OutputDescription, platform::DisplayError> description() override;
  bool supports_duplication() const override { return duplicable; }
  std::expected<std::shared_ptr<platform::OutputDuplication>, platform::DisplayError> duplicate_output(
      platform::GpuDevice& device) override;

  std::deque<FakeAcquireStep>& script() { return script_; }

 private:
  std::shared_ptr<FakeCaptureShared> shared_;
  platform::DesktopRect desktop_;
  std::deque<FakeAcquireStep> script_;
};

}  // namespace wendloft::test
