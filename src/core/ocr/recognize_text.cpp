#include "core/ocr/recognize_text.hpp"

#include <fmt/format.h>

#include <condition_variable>
#include <limits>
#include <mutex>

#include "core/log/log.hpp"
#include "core/panic.hpp"
#include "core/text/unicode.hpp"

namespace wendloft {

namespace {

struct Completion {
  std::mutex lock;
  std::condition_variable done_changed;
  bool done = false;
};

// Waits for the operation within the limit; false when it did not complete.
bool wait_for(platform::OcrOperation& operation, std::chrono::milliseconds limit) {
  if (operation.completed()) return true;
  auto completion = std::make_shared<Completion>();
  operation.on_completed([completion] {
    const std::lock_guard guard(completion->lock);
    completion->done = true;
    completion->done_changed.notify_all();
  });
  std::unique_lock guard(completion->lock);
  return completion->done_changed.wait_for(guard, limit, [&] { return completion->done; });
}

OcrLine to_ocr_line(const platform::OcrResultLine& line) {
  OcrLine converted{unicode::to_lower(unicode::utf16_to_utf8(line.text)), 0, 0};
  if (!line.words.empty() && line.words.front().bounding_rect) {
    converted.x = line.words.front().bounding_rect->x;
    converted.y = line.words.front().bounding_rect->y;
  }
  return converted;
}

}  // namespace

std::expected<std::vector<OcrLine>, OcrError> recognize_text(platform::OcrEngine& engine, const CapturedFrame& frame,
                                                             std::chrono::milliseconds wait_limit) {
  if (frame.bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    panic("screen image larger than 4 GiB");
  }
  auto bitmap = engine.create_bitmap(frame.bytes, frame.width, frame.height);
  if (!bitmap) return std::unexpected(bitmap.error());
  auto operation = engine.recognize_async(std::move(*bitmap));
  if (!operation) return std::unexpected(operation.error());
  if (!wait_for(**operation, wait_limit)) {
    log_line_owned(fmt::format("ocr-timed-out waited_ms={}", wait_limit.count()));
    return std::unexpected(
        OcrError{OCR_TIMEOUT_CODE, fmt::format("recognition did not finish within {} ms", wait_limit.count())});
  }
  auto result = (*operation)->result();
  if (!result) return std::unexpected(result.error());
  std::vector<OcrLine> lines;
  lines.reserve(result->size());
  for (const platform::OcrResultLine& line : *result) lines.push_back(to_ocr_line(line));
  return lines;
}

}  // namespace wendloft
