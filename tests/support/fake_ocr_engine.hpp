#pragma once
// A scriptable screen-text engine: what it answers, when its recognition
// completes (at once, later on another thread, never), which call fails, and
// how often each call was made.
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ocr_engine.hpp"

namespace wendloft::test {

enum class FakeOcrCompletion { at_once, later, never };

class FakeOcrEngine : public platform::OcrEngine {
 public:
  ~FakeOcrEngine() override;

  std::expected<std::uint32_t, platform::OcrError> max_dimension = 2'600u;
  std::expected<std::string, platform::OcrError> language_tag = std::string("en-US");
  std::optional<platform::OcrError> bitmap_error;
  std::optional<platform::OcrError> recognize_error;
  std::expected<std::vector<platform::OcrResultLine>, platform::OcrError> lines = std::vector<platform::OcrResultLine>{};
  FakeOcrCompletion completion = FakeOcrCompletion::at_once;
  std::chrono::milliseconds later_by{50};

  int bitmaps = 0;
  int recognitions = 0;
  std::uint32_t last_width = 0;
  std::uint32_t last_height = 0;

  std::expected<std::uint32_t, platform::OcrError> max_image_dimension() override { return max_dimension; }
  std::expected<std::string, platform::OcrError> recognizer_language_tag() override { return language_tag; }
  std::expected<std::shared_ptr<platform::OcrBitmap>, platform::OcrError> create_bitmap(
      std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height) override;
  std::expected<std::shared_ptr<platform::OcrOperation>, platform::OcrError> recognize_async(
      std::shared_ptr<platform::OcrBitmap> bitmap) override;

 private:
  std::vector<std::thread> completers_;
};

// A result line of words, each with a rectangle at (x, y) unless `boxed` is false.
platform::OcrResultLine fake_line(std::u16string text, float x, float y, bool boxed = true);

}  // namespace wendloft::test
