#include "support/scan_tick_fixture.hpp"

#include <algorithm>
#include <cmath>

#include "support/temp_folder.hpp"

namespace wendloft::test {

std::filesystem::path test_model(const char* name) {
  return std::filesystem::path(WENDLOFT_TEST_MODELS_DIR) / (std::string(name) + ".onnx");
}

namespace {

// Offsets of mean zero, spread so that every 8 x 8 cell of the analysis image
// (half size) holds many colours and no two neighbours there are equal.
constexpr int OFFSETS[16] = {-30, 26, -22, 18, -14, 10, -6, 2, -2, 6, -10, 14, -18, 22, -26, 30};

std::uint8_t around(int mean, int offset) { return static_cast<std::uint8_t>(std::clamp(mean + offset, 0, 255)); }

void paint(TestImage& image, const Photo& photo) {
  std::uint64_t seed_bits = (photo.seed != 0 ? photo.seed : photo.r + 1u) * 0x9e3779b97f4a7c15ull;
  seed_bits ^= seed_bits >> 29;
  for (std::uint32_t y = photo.y; y < photo.y + photo.height && y < image.height; ++y) {
    for (std::uint32_t x = photo.x; x < photo.x + photo.width && x < image.width; ++x) {
      // Blocks of 2 x 2 survive the halving; red stays exact, so the first stage reads it as given.
      const std::uint32_t bx = x >> 1;
      const std::uint32_t by = y >> 1;
      const int b = OFFSETS[(bx + 3 * by) % 16];
      const int g = OFFSETS[(bx * 5 + by + 7) % 16];
      // A coarse pattern of light and dark blue from the seed gives each photo its own hash.
      const std::uint32_t cell = (x - photo.x) * 9 / photo.width + (y - photo.y) * 8 / photo.height * 9;
      const int shade = ((seed_bits >> (cell % 64)) & 1) != 0 ? 20 : -20;
      image.set(x, y, around(photo.b, b + shade), around(photo.g, g), photo.r);
    }
  }
}

}  // namespace

FakeImage desktop_with(const std::vector<Photo>& photos, std::uint32_t width, std::uint32_t height) {
  TestImage image(width, height, 40, 40, 40);
  for (const Photo& photo : photos) paint(image, photo);
  return FakeImage{image.width, image.height, std::move(image.bytes)};
}

std::uint8_t red_for(double score) { return static_cast<std::uint8_t>(std::lround(score * 255.0)); }

std::vector<std::string> TickOutcome::lines(std::string_view prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : log)
    if (line.starts_with(prefix)) found.push_back(line);
  return found;
}

ScanTickTest::ScanTickTest() {
  screen = &displays.add_output(displays.add_adapter(), {0, 0, 1920, 1080});
  state.models.model_paths = {test_model("colour_marqo"), test_model("colour_freepik"),
                              test_model("colour_mobilenet")};
  settings = medium_preset_settings();  // what the agent runs with by default
  settings.window_check_ms = 0;        // no window region unless a test asks for one
  windows.frame_bounds = platform::DesktopRect{100, 100, 1100, 900};
  windows.title = std::u16string(u"notes - editor");
  processes.set(4242, "/usr/bin/editor");
}

ScanServices ScanTickTest::services() {
  return ScanServices{displays, windows, processes, random, clock, ocr_on ? &ocr : nullptr};
}

TickOutcome ScanTickTest::tick() {
  TickOutcome outcome;
  ScanServices tick_services = services();
  scan_tick(outcome.result, state, settings, test_mode, tick_services);
  const std::string log = log_text();
  std::size_t at = std::min(log_read_, log.size());
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    const std::size_t message = line.find("] ");
    outcome.log.push_back(message == std::string::npos ? line : line.substr(message + 2));
    at = end + 1;
  }
  log_read_ = log.size();
  return outcome;
}

}  // namespace wendloft::test
