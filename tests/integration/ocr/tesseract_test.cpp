#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "core/capture/acquire_frame.hpp"
#include "core/capture/frame_reads.hpp"
#include "core/capture/init_capture.hpp"
#include "core/ocr/ocr_setup.hpp"
#include "core/ocr/recognize_text.hpp"
#include "support/data_folder_fixture.hpp"
#include "support/text_image.hpp"
#include "support/x11_screen.hpp"

namespace wendloft {
namespace {

const std::vector<test::TextPlacement> kLines = {
    {"Hello World From Wendloft", 40, 80},
    {"THE QUICK BROWN FOX", 300, 200},
    {"Jumps over 42 lazy dogs", 120, 320},
};

// The top-left corner of the ink in a horizontal band of the image.
std::pair<int, int> ink_corner(const test::FakeImage& image, int top, int bottom) {
  int left = static_cast<int>(image.width), upper = bottom;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < static_cast<int>(image.width); ++x) {
      if (image.bgra[(static_cast<std::size_t>(y) * image.width + x) * 4] < 128) {
        left = std::min(left, x);
        upper = std::min(upper, y);
      }
    }
  }
  return {left, upper};
}

void expect_fixture_lines(const std::vector<OcrLine>& lines, const test::FakeImage& image, float scale) {
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "hello world from wendloft");
  EXPECT_EQ(lines[1].text, "the quick brown fox");
  EXPECT_EQ(lines[2].text, "jumps over 42 lazy dogs");
  for (std::size_t i = 0; i < 3; ++i) {
    const auto [x, y] = ink_corner(image, kLines[i].baseline - 50, kLines[i].baseline + 15);
    EXPECT_NEAR(lines[i].x, static_cast<float>(x) / scale, 3.0f) << i;
    EXPECT_NEAR(lines[i].y, static_cast<float>(y) / scale, 3.0f) << i;
  }
}

class TesseractTest : public test::DataFolderTest {};

TEST_F(TesseractTest, ReadsTheFixturesWordsAndFirstWordPositions) {
  const test::FakeImage image = test::render_text_image(1200, 400, kLines, 36);
  OcrSetup ocr = prepare_ocr(platform::create_ocr_engine_from_user_profile_languages());
  ASSERT_TRUE(ocr.engine) << "English data for Tesseract must be installed";
  EXPECT_EQ(ocr.description, "on (en)");
  auto lines = recognize_text(*ocr.engine, CapturedFrame{image.bgra, image.width, image.height});
  ASSERT_TRUE(lines) << lines.error().message;
  expect_fixture_lines(*lines, image, 1.0f);

  // The engine takes one image after the other.
  const test::FakeImage blank = test::render_text_image(300, 100, {}, 36);
  auto nothing = recognize_text(*ocr.engine, CapturedFrame{blank.bgra, blank.width, blank.height});
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->empty());
}

// Screens beyond black on white: coloured text (links, buttons, headings) on
// light and tinted backgrounds, and a dark mode with light text on dark grey.
TEST_F(TesseractTest, ReadsColouredAndDarkModeText) {
  struct Case {
    const char* name;
    std::string background;
    std::vector<test::TextPlacement> lines;
  };
  const Case cases[] = {
      {"coloured text", "white",
       {{"Hello World From Wendloft", 40, 80, "crimson"},
        {"THE QUICK BROWN FOX", 300, 200, "#1a5fb4"},
        {"Jumps over 42 lazy dogs", 120, 320, "#26a269"}}},
      {"coloured text on a tint", "#fff3c4",
       {{"Hello World From Wendloft", 40, 80, "#c64600"},
        {"THE QUICK BROWN FOX", 300, 200, "#613583"},
        {"Jumps over 42 lazy dogs", 120, 320, "#a51d2d"}}},
      {"dark mode", "#1e1e1e",
       {{"Hello World From Wendloft", 40, 80, "#d4d4d4"},
        {"THE QUICK BROWN FOX", 300, 200, "#9cdcfe"},
        {"Jumps over 42 lazy dogs", 120, 320, "#ce9178"}}},
  };
  OcrSetup ocr = prepare_ocr(platform::create_ocr_engine_from_user_profile_languages());
  ASSERT_TRUE(ocr.engine);
  for (const Case& c : cases) {
    const test::FakeImage image = test::render_text_image(1200, 400, c.lines, 36, c.background);
    auto lines = recognize_text(*ocr.engine, CapturedFrame{image.bgra, image.width, image.height});
    ASSERT_TRUE(lines) << c.name;
    std::vector<std::string> texts;
    for (const OcrLine& line : *lines) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"hello world from wendloft", "the quick brown fox",
                                               "jumps over 42 lazy dogs"}))
        << c.name;
  }
}

TEST_F(TesseractTest, ReadsTextCapturedFromTheScreenAtItsReadLevel) {
  test::X11Screen screen;
  const test::FakeImage image = test::render_text_image(1920, 1080, kLines, 36);
  screen.put_image(image, 0, 0);
  auto system = platform::create_display_system();
  CaptureState capture;
  ASSERT_EQ(init_capture(capture, *system, 0), 1u);
  CaptureOutput& output = capture.outputs->front();
  ASSERT_EQ(acquire_output_frame(output), FrameStatus::new_frame);
  OcrSetup ocr = prepare_ocr(platform::create_ocr_engine_from_user_profile_languages());
  ASSERT_TRUE(ocr.engine);
  const std::uint32_t level = ocr_read_level(1920, output.mip_levels, ocr.max_dimension);
  EXPECT_EQ(level, 0u);
  auto frame = read_frame(*capture.outputs, 0, level, false);
  ASSERT_TRUE(frame);
  auto lines = recognize_text(*ocr.engine, *frame);
  ASSERT_TRUE(lines) << lines.error().message;
  expect_fixture_lines(*lines, image, 1.0f);
}

std::size_t thread_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST_F(TesseractTest, RecognitionRunsOnOneThreadBesideTheCaller) {
  std::vector<test::TextPlacement> dense;
  for (int row = 0; row < 30; ++row) dense.push_back({"Many words on many lines for the engine", 20, 30 + row * 30});
  // (Tesseract may split such uniform lines into columns: at least one line each.)
  const test::FakeImage image = test::render_text_image(1600, 940, dense, 20);
  auto engine = platform::create_ocr_engine_from_user_profile_languages();
  ASSERT_TRUE(engine);
  const std::size_t before = thread_count();
  auto bitmap = engine->create_bitmap(image.bgra, image.width, image.height);
  ASSERT_TRUE(bitmap);
  auto operation = engine->recognize_async(*bitmap);
  ASSERT_TRUE(operation);
  auto again = engine->recognize_async(*bitmap);
  ASSERT_FALSE(again) << "one recognition at a time";
  std::size_t most = 0;
  while (!(*operation)->completed()) {
    most = std::max(most, thread_count());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(most, before + 1) << "OpenMP must not add threads";
  auto lines = (*operation)->result();
  ASSERT_TRUE(lines);
  EXPECT_GE(lines->size(), 30u);
}

TEST_F(TesseractTest, NoLanguageDataMeansNoEngine) {
  test::ScopedEnv no_data("TESSDATA_PREFIX", base().string());
  const OcrSetup ocr = prepare_ocr(platform::create_ocr_engine_from_user_profile_languages());
  EXPECT_FALSE(ocr.engine);
  EXPECT_EQ(ocr.description, "unavailable (no OCR language installed)");
}

}  // namespace
}  // namespace wendloft
