#include "support/fake_ocr_engine.hpp"

#include "platform/completable_ocr_operation.hpp"

namespace wendloft::test {

namespace {

class FakeBitmap : public platform::OcrBitmap {};

}  // namespace

FakeOcrEngine::~FakeOcrEngine() {
  for (std::thread& completer : completers_) completer.join();
}

std::expected<std::shared_ptr<platform::OcrBitmap>, platform::OcrError> FakeOcrEngine::create_bitmap(
    std::span<const std::uint8_t>, std::uint32_t width, std::uint32_t height) {
  ++bitmaps;
  last_width = width;
  last_height = height;
  if (bitmap_error) return std::unexpected(*bitmap_error);
  return std::make_shared<FakeBitmap>();
}

std::expected<std::shared_ptr<platform::OcrOperation>, platform::OcrError> FakeOcrEngine::recognize_async(
    std::shared_ptr<platform::OcrBitmap>) {
  ++recognitions;
  if (recognize_error) return std::unexpected(*recognize_error);
  auto operation = std::make_shared<platform::CompletableOcrOperation>();
  if (completion == FakeOcrCompletion::at_once) operation->complete(lines);
  if (completion == FakeOcrCompletion::later) {
    completers_.emplace_back([operation, result = lines, delay = later_by] {
      std::this_thread::sleep_for(delay);
      operation->complete(result);
    });
  }
  return operation;
}

platform::OcrResultLine fake_line(std::u16string text, float x, float y, bool boxed) {
  platform::OcrResultLine line{text, {}};
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u' ', start);
    if (end == std::u16string::npos) end = text.size();
    platform::OcrWord word{text.substr(start, end - start), std::nullopt};
    if (boxed) word.bounding_rect = platform::OcrRect{x, y, 10, 10};
    line.words.push_back(std::move(word));
    x += 20;
    start = end + 1;
  }
  return line;
}

}  // namespace wendloft::test
