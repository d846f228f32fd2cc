#pragma once
// Screen text recognition in the shape of Windows.Media.Ocr: an engine made from
// the user's profile languages, a software bitmap in Bgra8 made from bytes, and
// an asynchronous recognition whose result is lines of words with UTF-16 text.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wendloft::platform {

// The system's code and message for a failed call.
struct OcrError {
  std::int32_t code = 0;
  std::string message;
};

struct OcrRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

struct OcrWord {
  std::u16string text;
  std::optional<OcrRect> bounding_rect;  // absent when it cannot be read
};

struct OcrResultLine {
  std::u16string text;  // the words joined by spaces
  std::vector<OcrWord> words;
};

// A software bitmap the engine reads.
class OcrBitmap {
 public:
  virtual ~OcrBitmap() = default;
};

// A recognition in progress.
class OcrOperation {
 public:
  virtual ~OcrOperation() = default;
  virtual bool completed() = 0;
  // Registers the completion handler; it runs once, on any thread (at once when
  // the operation has completed already).
  virtual void on_completed(std::function<void()> handler) = 0;
  // The lines, in the engine's order; only after completion.
  virtual std::expected<std::vector<OcrResultLine>, OcrError> result() = 0;
};

class OcrEngine {
 public:
  virtual ~OcrEngine() = default;
  virtual std::expected<std::uint32_t, OcrError> max_image_dimension() = 0;
  virtual std::expected<std::string, OcrError> recognizer_language_tag() = 0;
  // A copy of B, G, R, A pixels (alpha ignored) as a bitmap.
  virtual std::expected<std::shared_ptr<OcrBitmap>, OcrError> create_bitmap(std::span<const std::uint8_t> bgra,
                                                                            std::uint32_t width,
                                                                            std::uint32_t height) = 0;
  virtual std::expected<std::shared_ptr<OcrOperation>, OcrError> recognize_async(
      std::shared_ptr<OcrBitmap> bitmap) = 0;
};

// The engine for the user's profile languages; null when none is installed.
std::unique_ptr<OcrEngine> create_ocr_engine_from_user_profile_languages();

}  // namespace wendloft::platform
