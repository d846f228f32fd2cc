// Screen text through Windows.Media.Ocr: the frame's bytes wrapped in a
// CryptographicBuffer, copied into a Bgra8 SoftwareBitmap with alpha ignored,
// and recognised asynchronously; a small agile completion handler reports the
// end of a recognition.
#include "platform/windows/windows_ocr_engine.hpp"

#include <limits>

#include "platform/windows/windows_com_handler.hpp"
#include "platform/windows/windows_ocr_abi.hpp"
#include "platform/windows/windows_winrt.hpp"

namespace wendloft::platform {

namespace {

using namespace win32::abi;
using win32::ComPtr;
using win32::HString;

constexpr IID kAsyncInfo = {0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

OcrError ocr_error(HRESULT result) {
  win32::WinRtError error = win32::winrt_error(result);
  return OcrError{static_cast<std::int32_t>(error.code), std::move(error.message)};
}

using CompletionHandler = win32::ComHandler<IAsyncOperationCompletedHandler<IOcrResult*>,
                                           IAsyncOperation<IOcrResult*>*, AsyncStatus>;

class WinRtBitmap final : public OcrBitmap {
 public:
  explicit WinRtBitmap(ComPtr<ISoftwareBitmap> bitmap) : bitmap(std::move(bitmap)) {}
  ComPtr<ISoftwareBitmap> bitmap;
};

std::expected<OcrWord, OcrError> read_word(IOcrWord& word) {
  HString text;
  if (const HRESULT result = word.get_Text(text.put()); FAILED(result)) return std::unexpected(ocr_error(result));
  OcrWord read{text.text(), std::nullopt};
  Rect rect{};
  if (SUCCEEDED(word.get_BoundingRect(&rect))) read.bounding_rect = OcrRect{rect.x, rect.y, rect.width, rect.height};
  return read;
}

std::expected<OcrResultLine, OcrError> read_line(IOcrLine& line) {
  OcrResultLine read;
  HString text;
  if (const HRESULT result = line.get_Text(text.put()); FAILED(result)) return std::unexpected(ocr_error(result));
  read.text = text.text();
  ComPtr<IVectorView<IOcrWord*>> words;
  UINT32 count = 0;
  if (HRESULT result = line.get_Words(&words); FAILED(result) || FAILED(result = words->get_Size(&count))) {
    return std::unexpected(ocr_error(result));
  }
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<IOcrWord> word;
    if (const HRESULT result = words->GetAt(i, &word); FAILED(result)) return std::unexpected(ocr_error(result));
    auto entry = read_word(*word.Get());
    if (!entry) return std::unexpected(entry.error());
    read.words.push_back(std::move(*entry));
  }
  return read;
}

std::expected<std::vector<OcrResultLine>, OcrError> read_lines(IOcrResult& result) {
  ComPtr<IVectorView<IOcrLine*>> lines;
  UINT32 count = 0;
  if (HRESULT failed = result.get_Lines(&lines); FAILED(failed) || FAILED(failed = lines->get_Size(&count))) {
    return std::unexpected(ocr_error(failed));
  }
  std::vector<OcrResultLine> read;
  read.reserve(count);
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<IOcrLine> line;
    if (const HRESULT failed = lines->GetAt(i, &line); FAILED(failed)) return std::unexpected(ocr_error(failed));
    auto entry = read_line(*line.Get());
    if (!entry) return std::unexpected(entry.error());
    read.push_back(std::move(*entry));
  }
  return read;
}

class WinRtOperation final : public OcrOperation {
 public:
  explicit WinRtOperation(ComPtr<IAsyncOperation<IOcrResult*>> operation) : operation_(std::move(operation)) {}

  bool completed() override {
    ComPtr<IAsyncInfo> info;
    AsyncStatus status = Started;
    if (FAILED(operation_->QueryInterface(kAsyncInfo, reinterpret_cast<void**>(info.GetAddressOf())))) return true;
    return FAILED(info->get_Status(&status)) || status != Started;
  }

  void on_completed(std::function<void()> handler) override {
    auto* completion = CompletionHandler::create(
        IID_OcrResultCompletedHandler, [handler](IAsyncOperation<IOcrResult*>*, AsyncStatus) {
          handler();
          return S_OK;
        });
    const HRESULT result = operation_->put_Completed(completion);
    completion->Release();
    // Without a handler in place nobody would call: let the caller fetch the result (or its error) now.
    if (FAILED(result)) handler();
  }

  std::expected<std::vector<OcrResultLine>, OcrError> result() override {
    ComPtr<IOcrResult> result;
    if (const HRESULT failed = operation_->GetResults(&result); FAILED(failed)) return std::unexpected(ocr_error(failed));
    if (!result) return std::unexpected(ocr_error(E_POINTER));
    return read_lines(*result.Get());
  }

 private:
  ComPtr<IAsyncOperation<IOcrResult*>> operation_;
};

class WinRtOcrEngine final : public OcrEngine {
 public:
  WinRtOcrEngine(win32::OcrRuntimeClasses classes, ComPtr<IOcrEngine> engine)
      : classes_(std::move(classes)), engine_(std::move(engine)) {}

  std::expected<std::uint32_t, OcrError> max_image_dimension() override {
    UINT32 dimension = 0;
    if (const HRESULT result = classes_.engines->get_MaxImageDimension(&dimension); FAILED(result)) {
      return std::unexpected(ocr_error(result));
    }
    return dimension;
  }

  std::expected<std::string, OcrError> recognizer_language_tag() override {
    ComPtr<ILanguage> language;
    HString tag;
    if (HRESULT result = engine_->get_RecognizerLanguage(&language);
        FAILED(result) || FAILED(result = language->get_LanguageTag(tag.put()))) {
      return std::unexpected(ocr_error(result));
    }
    return tag.utf8();
  }

  std::expected<std::shared_ptr<OcrBitmap>, OcrError> create_bitmap(std::span<const std::uint8_t> bgra,
                                                                    std::uint32_t width,
                                                                    std::uint32_t height) override {
    constexpr std::uint32_t kLargestSide = std::numeric_limits<INT32>::max();
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        bgra.size() != std::size_t{width} * height * 4 || bgra.size() > std::numeric_limits<UINT32>::max()) {
      return std::unexpected(ocr_error(E_INVALIDARG));
    }
    ComPtr<IBuffer> buffer;
    ComPtr<ISoftwareBitmap> bitmap;
    // The byte array is only read: the buffer holds a copy.
    HRESULT result = classes_.buffers->CreateFromByteArray(static_cast<UINT32>(bgra.size()),
                                                           const_cast<BYTE*>(bgra.data()), &buffer);
    if (SUCCEEDED(result)) {
      result = classes_.bitmaps->CreateCopyWithAlphaFromBuffer(buffer.Get(), BitmapPixelFormat_Bgra8,
                                                               static_cast<INT32>(width), static_cast<INT32>(height),
                                                               BitmapAlphaMode_Ignore, &bitmap);
    }
    if (FAILED(result)) return std::unexpected(ocr_error(result));
    return std::make_shared<WinRtBitmap>(std::move(bitmap));
  }

  std::expected<std::shared_ptr<OcrOperation>, OcrError> recognize_async(std::shared_ptr<OcrBitmap> bitmap) override {
    auto image = std::dynamic_pointer_cast<WinRtBitmap>(bitmap);
    if (!image) return std::unexpected(ocr_error(E_INVALIDARG));
    ComPtr<IAsyncOperation<IOcrResult*>> operation;
    if (const HRESULT result = engine_->RecognizeAsync(image->bitmap.Get(), &operation); FAILED(result)) {
      return std::unexpected(ocr_error(result));
    }
    return std::make_shared<WinRtOperation>(std::move(operation));
  }

 private:
  win32::OcrRuntimeClasses classes_;
  ComPtr<IOcrEngine> engine_;
};

std::expected<win32::OcrRuntimeClasses, OcrError> runtime_classes() {
  auto engines = win32::activation_factory<IOcrEngineStatics>(kOcrEngineClass, IID_OcrEngineStatics);
  if (!engines) return std::unexpected(ocr_error(engines.error().code));
  auto bitmaps = win32::activation_factory<ISoftwareBitmapStatics>(kSoftwareBitmapClass, IID_SoftwareBitmapStatics);
  if (!bitmaps) return std::unexpected(ocr_error(bitmaps.error().code));
  auto buffers =
      win32::activation_factory<ICryptographicBufferStatics>(kCryptographicBufferClass, IID_CryptographicBufferStatics);
  if (!buffers) return std::unexpected(ocr_error(buffers.error().code));
  return win32::OcrRuntimeClasses{std::move(*engines), std::move(*bitmaps), std::move(*buffers)};
}

}  // namespace

namespace win32 {

std::expected<std::unique_ptr<OcrEngine>, OcrError> make_winrt_ocr_engine(OcrRuntimeClasses classes) {
  ComPtr<IOcrEngine> engine;
  if (const HRESULT result = classes.engines->TryCreateFromUserProfileLanguages(&engine); FAILED(result)) {
    return std::unexpected(ocr_error(result));
  }
  if (!engine) return std::unique_ptr<OcrEngine>();  // no OCR language installed
  return std::make_unique<WinRtOcrEngine>(std::move(classes), std::move(engine));
}

std::expected<std::unique_ptr<OcrEngine>, OcrError> open_winrt_ocr_engine() {
  auto classes = runtime_classes();
  if (!classes) return std::unexpected(classes.error());
  return make_winrt_ocr_engine(std::move(*classes));
}

}  // namespace win32

std::unique_ptr<OcrEngine> create_ocr_engine_from_user_profile_languages() {
  // The scan thread stays in the multithreaded apartment for its whole life.
  win32::join_multithreaded_apartment();
  auto engine = win32::open_winrt_ocr_engine();
  return engine ? std::move(*engine) : nullptr;
}

}  // namespace wendloft::platform
