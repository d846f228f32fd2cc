#pragma once
// A stand-in for the Windows.Media.Ocr classes, in process: an engine whose
// recognition a test completes (on another thread, or before anyone asks), the
// result's lines and words, and the bitmap and buffer factories, recording
// what the backend hands them. Objects belong to the test; references only count.
#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/windows_ocr_abi.hpp"

namespace wendloft::testing {

namespace winrt = platform::win32::abi;

// A new HSTRING, as a runtime call hands one out (the caller deletes it).
inline HSTRING new_hstring(const std::wstring& text) {
  using Create = HRESULT(WINAPI*)(const WCHAR*, UINT32, HSTRING*);
  static const auto create = reinterpret_cast<Create>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"combase.dll"), "WindowsCreateString")));
  HSTRING string = nullptr;
  create(text.c_str(), static_cast<UINT32>(text.size()), &string);
  return string;
}

template <typename... Interfaces>
class FakeInspectable : public Interfaces... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == __uuidof(IUnknown) ? static_cast<void*>(this) : other_interface(iid);
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }
  std::atomic<ULONG> references{1};

 protected:
  virtual void* other_interface(REFIID) { return nullptr; }
};

template <typename Item>
class FakeVector final : public FakeInspectable<winrt::IVectorView<Item*>> {
 public:
  std::vector<Item*> items;
  HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, Item** item) override {
    if (index >= items.size()) return static_cast<HRESULT>(0x8000000Bu);  // E_BOUNDS
    items[index]->AddRef();
    *item = items[index];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override {
    *size = static_cast<UINT32>(items.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IndexOf(Item*, UINT32*, boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMany(UINT32, UINT32, Item**, UINT32*) override { return E_NOTIMPL; }
};

class FakeWord final : public FakeInspectable<winrt::IOcrWord> {
 public:
  FakeWord(std::wstring text, std::optional<winrt::Rect> rect) : text(std::move(text)), rect(rect) {}
  std::wstring text;
  std::optional<winrt::Rect> rect;
  HRESULT STDMETHODCALLTYPE get_BoundingRect(winrt::Rect* out) override {
    if (!rect) return E_FAIL;
    *out = *rect;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Text(HSTRING* out) override { return *out = new_hstring(text), S_OK; }
};

class FakeLine final : public FakeInspectable<winrt::IOcrLine> {
 public:
  explicit FakeLine(std::wstring text) : text(std::move(text)) {}
  std::wstring text;
  FakeVector<winrt::IOcrWord> words;
  HRESULT STDMETHODCALLTYPE get_Words(winrt::IVectorView<winrt::IOcrWord*>** out) override {
    words.AddRef();
    return *out = &words, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Text(HSTRING* out) override { return *out = new_hstring(text), S_OK; }
};

class FakeResult final : public FakeInspectable<winrt::IOcrResult> {
 public:
  FakeVector<winrt::IOcrLine> lines;
  HRESULT STDMETHODCALLTYPE get_Lines(winrt::IVectorView<winrt::IOcrLine*>** out) override {
    lines.AddRef();
    return *out = &lines, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Text(HSTRING*) override { return E_NOTIMPL; }
};

// A recognition in progress, completed by the test; its completion handler runs
// on the completing thread.
class FakeOperation final : public FakeInspectable<winrt::IAsyncOperation<winrt::IOcrResult*>, IAsyncInfo> {
 public:
  FakeResult result;
  HRESULT failure = S_OK;  // what GetResults answers instead of the result

  ~FakeOperation() {
    if (completer_.joinable()) completer_.join();
  }

  // Completes at once, or on a thread of its own once a handler is in place.
  void complete_now() { finish(); }
  void complete_later() { later_ = true; }

  HRESULT STDMETHODCALLTYPE put_Completed(winrt::IAsyncOperationCompletedHandler<winrt::IOcrResult*>* handler) override {
    handler->AddRef();
    handler_ = handler;
    if (status_ != Started) return invoke(), S_OK;  // completed already: at once, as the runtime does
    if (later_) completer_ = std::thread([this] { finish(); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Completed(winrt::IAsyncOperationCompletedHandler<winrt::IOcrResult*>**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetResults(winrt::IOcrResult** out) override {
    if (FAILED(failure)) return failure;
    result.AddRef();
    return *out = &result, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Id(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) override { return *status = status_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override { return *code = failure, S_OK; }
  HRESULT STDMETHODCALLTYPE Cancel() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Close() override { return E_NOTIMPL; }

 protected:
  void* other_interface(REFIID iid) override {
    static constexpr IID async_info = {0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    return iid == async_info ? static_cast<IAsyncInfo*>(this) : nullptr;
  }

 private:
  void finish() {
    status_ = FAILED(failure) ? Error : Completed;
    if (handler_ != nullptr) invoke();
  }
  void invoke() {
    handler_->Invoke(this, status_);
    handler_->Release();
    handler_ = nullptr;
  }

  std::atomic<AsyncStatus> status_{Started};
  winrt::IAsyncOperationCompletedHandler<winrt::IOcrResult*>* handler_ = nullptr;
  bool later_ = false;
  std::thread completer_;
};

class FakeLanguage final : public FakeInspectable<winrt::ILanguage> {
 public:
  HRESULT STDMETHODCALLTYPE get_LanguageTag(HSTRING* out) override { return *out = new_hstring(L"en-GB"), S_OK; }
  HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NativeName(HSTRING*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Script(HSTRING*) override { return E_NOTIMPL; }
};

class FakeBitmap final : public FakeInspectable<winrt::ISoftwareBitmap> {};
class FakeBuffer final : public FakeInspectable<winrt::IBuffer> {};

class FakeEngine final : public FakeInspectable<winrt::IOcrEngine> {
 public:
  FakeOperation operation;
  FakeLanguage language;
  HRESULT failure = S_OK;  // what RecognizeAsync answers instead of the operation
  std::vector<winrt::ISoftwareBitmap*> recognised;
  HRESULT STDMETHODCALLTYPE RecognizeAsync(winrt::ISoftwareBitmap* bitmap,
                                           winrt::IAsyncOperation<winrt::IOcrResult*>** out) override {
    if (FAILED(failure)) return failure;
    recognised.push_back(bitmap);
    operation.AddRef();
    return *out = &operation, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(winrt::ILanguage** out) override {
    language.AddRef();
    return *out = &language, S_OK;
  }
};

class FakeEngineStatics final : public FakeInspectable<winrt::IOcrEngineStatics> {
 public:
  FakeEngine engine;
  bool has_language = true;
  HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* out) override { return *out = 2600, S_OK; }
  HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IInspectable**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsLanguageSupported(winrt::ILanguage*, boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(winrt::ILanguage*, winrt::IOcrEngine**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(winrt::IOcrEngine** out) override {
    *out = nullptr;
    if (has_language) engine.AddRef(), *out = &engine;
    return S_OK;
  }
};

class FakeBufferStatics final : public FakeInspectable<winrt::ICryptographicBufferStatics> {
 public:
  FakeBuffer buffer;
  std::string bytes;  // of the last buffer made
  HRESULT STDMETHODCALLTYPE Compare(winrt::IBuffer*, winrt::IBuffer*, boolean*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GenerateRandom(UINT32, winrt::IBuffer**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GenerateRandomNumber(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateFromByteArray(UINT32 length, BYTE* data, winrt::IBuffer** out) override {
    bytes.assign(reinterpret_cast<const char*>(data), length);
    buffer.AddRef();
    return *out = &buffer, S_OK;
  }
};

class FakeBitmapStatics final : public FakeInspectable<winrt::ISoftwareBitmapStatics> {
 public:
  FakeBitmap bitmap;
  winrt::IBuffer* source = nullptr;
  INT32 format = 0, width = 0, height = 0, alpha = -1;
  HRESULT STDMETHODCALLTYPE Copy(winrt::ISoftwareBitmap*, winrt::ISoftwareBitmap**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Convert(winrt::ISoftwareBitmap*, winrt::BitmapPixelFormat, winrt::ISoftwareBitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ConvertWithAlpha(winrt::ISoftwareBitmap*, winrt::BitmapPixelFormat, winrt::BitmapAlphaMode,
                                             winrt::ISoftwareBitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(winrt::IBuffer*, winrt::BitmapPixelFormat, INT32, INT32,
                                                 winrt::ISoftwareBitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromBuffer(winrt::IBuffer* buffer, winrt::BitmapPixelFormat pixel_format,
                                                          INT32 w, INT32 h, winrt::BitmapAlphaMode alpha_mode,
                                                          winrt::ISoftwareBitmap** out) override {
    source = buffer;
    format = pixel_format;
    width = w;
    height = h;
    alpha = alpha_mode;
    bitmap.AddRef();
    return *out = &bitmap, S_OK;
  }
};

}  // namespace wendloft::testing
