#pragma once
// Whole scan ticks over the fake display, window, screen text and process
// images, with the real model runtime on the generated colour models and a
// clock the test moves. Each tick returns its ScanResult and the log lines it wrote.
#include <cstdint>
#include <string>
#include <vector>

#include "core/scan/scan_tick.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_display_capture.hpp"
#include "support/fake_foreground_window.hpp"
#include "support/fake_ocr_engine.hpp"
#include "support/fake_process_images.hpp"
#include "support/fake_random.hpp"
#include "support/test_images.hpp"

namespace wendloft::test {

// A generated test model.
std::filesystem::path test_model(const char* name);

// A photo-like patch whose mean colour is (b, g, r), red constant: the colour models read that
// mean, so the patch's colour sets its scores (first stage R; closer look: neutral
// B, low G, explicit R).
struct Photo {
  std::uint32_t x = 0, y = 0, width = 240, height = 240;
  std::uint8_t b = 40, g = 40, r = 0;
  std::uint32_t seed = 0;  // of its light and dark pattern (0: from r); photos of other seeds hash apart
};
// A 1920 x 1080 desktop of flat dark grey with the photos painted on it.
FakeImage desktop_with(const std::vector<Photo>& photos, std::uint32_t width = 1920, std::uint32_t height = 1080);
// The red channel value whose photo scores about `score` in the first stage.
std::uint8_t red_for(double score);

struct TickOutcome {
  ScanResult result;
  std::vector<std::string> log;  // the messages of this tick's log lines
  // Lines that start with `prefix`.
  std::vector<std::string> lines(std::string_view prefix) const;
  bool has(std::string_view prefix) const { return !lines(prefix).empty(); }
};

class ScanTickTest : public DataFolderTest {
 public:
  ScanTickTest();

  // One tick now; then the clock stays where it is.
  TickOutcome tick();
  // Moves the clock, then runs a tick.
  TickOutcome tick_after(std::int64_t ms) {
    clock.advance(ms);
    return tick();
  }
  // The next acquire of `screen` gets this image (a new frame).
  void show(const std::vector<Photo>& photos) { screen->push_image(desktop_with(photos)); }
  ScanServices services();

  FakeDisplaySystem displays;
  FakeDisplayOutput* screen = nullptr;  // the one display, 1920 x 1080 at (0, 0)
  FakeWindowSystem windows;
  FakeProcessImages processes;
  FakeRandom random;
  FakeClock clock;
  FakeOcrEngine ocr;
  bool ocr_on = true;
  ScannerState state;
  EffectiveSettings settings;  // the medium preset with the window fallback off
  bool test_mode = false;

 private:
  std::size_t log_read_ = 0;
};

}  // namespace wendloft::test
