// Screen text on Linux: Tesseract 5 with the English data, one recognition at a
// time on a worker thread, OpenMP held to one thread.
#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unicode/unistr.h>

#include <thread>

#include "platform/completable_ocr_operation.hpp"
#include "platform/ocr_engine.hpp"

namespace wendloft::platform {

namespace {

// Tesseract reports no image limit of its own; its boxes hold 16-bit coordinates.
constexpr std::uint32_t kTesseractMaxDimension = 32'767;
constexpr std::int32_t kBusy = static_cast<std::int32_t>(0x800700AAu);  // ERROR_BUSY
constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057u);  // E_INVALIDARG
constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80004005u);  // E_FAIL

// Tesseract's OpenMP runtime read OMP_THREAD_LIMIT when it was loaded, before
// any code of ours ran (and Tesseract asks for thread counts of its own). No
// active parallel levels make every parallel region run on the calling thread.
void use_one_openmp_thread() {
  using SetLevels = void (*)(int);
  static const auto set_levels = reinterpret_cast<SetLevels>(::dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
  if (set_levels != nullptr) set_levels(0);
}

std::u16string to_utf16(const char* utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8 != nullptr ? utf8 : "");
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

class TesseractBitmap : public OcrBitmap {
 public:
  TesseractBitmap(std::vector<std::uint8_t> grey, std::uint32_t width, std::uint32_t height)
      : grey(std::move(grey)), width(width), height(height) {}
  std::vector<std::uint8_t> grey;  // one byte per pixel
  std::uint32_t width;
  std::uint32_t height;
};

std::vector<OcrResultLine> read_lines(tesseract::TessBaseAPI& api) {
  std::vector<OcrResultLine> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it || it->Empty(tesseract::RIL_WORD)) return lines;
  OcrResultLine line;
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) && !line.words.empty()) {
      lines.push_back(std::move(line));
      line = OcrResultLine{};
    }
    std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
    if (word == nullptr || word[0] == '\0') continue;
    OcrWord entry{to_utf16(word.get()), std::nullopt};
    int left = 0, top = 0, right = 0, bottom = 0;
    if (it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
      entry.bounding_rect = OcrRect{static_cast<float>(left), static_cast<float>(top),
                                    static_cast<float>(right - left), static_cast<float>(bottom - top)};
    }
    if (!line.text.empty()) line.text += u' ';
    line.text += entry.text;
    line.words.push_back(std::move(entry));
  } while (it->Next(tesseract::RIL_WORD));
  if (!line.words.empty()) lines.push_back(std::move(line));
  return lines;
}

class TesseractEngine : public OcrEngine {
 public:
  static std::unique_ptr<OcrEngine> create() {
    // (No OMP_THREAD_LIMIT: the runtime has read it already, and changing the
    // environment while other threads read it is a race.)
    auto engine = std::unique_ptr<TesseractEngine>(new TesseractEngine());
    if (engine->api_.Init(nullptr, "eng") != 0) return nullptr;
    engine->api_.SetVariable("debug_file", "/dev/null");
    engine->api_.SetPageSegMode(tesseract::PSM_AUTO);
    return engine;
  }

  ~TesseractEngine() override {
    if (worker_.joinable()) worker_.join();
    api_.End();
  }

  std::expected<std::uint32_t, OcrError> max_image_dimension() override { return kTesseractMaxDimension; }
  std::expected<std::string, OcrError> recognizer_language_tag() override { return std::string("en"); }

  std::expected<std::shared_ptr<OcrBitmap>, OcrError> create_bitmap(std::span<const std::uint8_t> bgra,
                                                                    std::uint32_t width,
                                                                    std::uint32_t height) override {
    if (width == 0 || height == 0 || bgra.size() != std::size_t{width} * height * 4) {
      return std::unexpected(OcrError{kInvalidArgument, "the buffer does not match the bitmap size"});
    }
    // Tesseract reads a one-byte grey image faster than a colour one, and as
    // well: coloured text and dark screens read the same (see the OCR tests).
    std::vector<std::uint8_t> grey(std::size_t{width} * height);
    for (std::size_t pixel = 0, pixels = std::size_t{width} * height; pixel < pixels; ++pixel) {
      const std::uint8_t* p = bgra.data() + pixel * 4;
      grey[pixel] = static_cast<std::uint8_t>((85u * p[2] + 86u * p[1] + 85u * p[0]) >> 8);
    }
    return std::make_shared<TesseractBitmap>(std::move(grey), width, height);
  }

  std::expected<std::shared_ptr<OcrOperation>, OcrError> recognize_async(std::shared_ptr<OcrBitmap> bitmap) override {
    auto image = std::dynamic_pointer_cast<TesseractBitmap>(bitmap);
    if (!image) return std::unexpected(OcrError{kInvalidArgument, "the bitmap belongs to another engine"});
    if (running_ && !running_->completed()) {
      return std::unexpected(OcrError{kBusy, "the previous recognition is still running"});
    }
    if (worker_.joinable()) worker_.join();
    auto operation = std::make_shared<CompletableOcrOperation>();
    running_ = operation;
    worker_ = std::thread([this, image, operation] {
      use_one_openmp_thread();
      api_.SetImage(image->grey.data(), static_cast<int>(image->width), static_cast<int>(image->height), 1,
                    static_cast<int>(image->width));
      api_.SetSourceResolution(96);
      if (api_.Recognize(nullptr) != 0) {
        operation->complete(std::unexpected(OcrError{kFailed, "Tesseract could not recognise the image"}));
      } else {
        operation->complete(read_lines(api_));
      }
      api_.Clear();
    });
    return operation;
  }

 private:
  TesseractEngine() = default;
  tesseract::TessBaseAPI api_;
  std::thread worker_;
  std::shared_ptr<CompletableOcrOperation> running_;
};

}  // namespace

std::unique_ptr<OcrEngine> create_ocr_engine_from_user_profile_languages() { return TesseractEngine::create(); }

}  // namespace wendloft::platform
