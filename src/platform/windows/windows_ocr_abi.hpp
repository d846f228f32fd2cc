#pragma once
// The Windows.Media.Ocr, Windows.Graphics.Imaging, Windows.Globalization and
// Windows.Security.Cryptography interfaces the screen-text backend calls,
// declared in our own words in the runtime's method order. Interfaces whose
// methods we never call are opaque.
#include "platform/windows/windows_winrt_foundation.hpp"

namespace wendloft::platform::win32::abi {

struct IBuffer : IInspectable {};
struct ISoftwareBitmap : IInspectable {};

struct ILanguage : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_LanguageTag(HSTRING* tag) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NativeName(HSTRING* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Script(HSTRING* script) = 0;
};

struct IOcrWord : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_BoundingRect(Rect* rect) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) = 0;
};

struct IOcrLine : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Words(IVectorView<IOcrWord*>** words) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) = 0;
};

struct IOcrResult : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Lines(IVectorView<IOcrLine*>** lines) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** angle) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) = 0;
};

struct IOcrEngine : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE RecognizeAsync(ISoftwareBitmap* bitmap, IAsyncOperation<IOcrResult*>** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(ILanguage** language) = 0;
};

struct IOcrEngineStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* dimension) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IInspectable** languages) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsLanguageSupported(ILanguage* language, boolean* supported) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(ILanguage* language, IOcrEngine** engine) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(IOcrEngine** engine) = 0;
};

enum BitmapPixelFormat : INT32 { BitmapPixelFormat_Bgra8 = 87 };
enum BitmapAlphaMode : INT32 { BitmapAlphaMode_Ignore = 2 };

struct ISoftwareBitmapStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Copy(ISoftwareBitmap* source, ISoftwareBitmap** copy) = 0;
  virtual HRESULT STDMETHODCALLTYPE Convert(ISoftwareBitmap* source, BitmapPixelFormat format,
                                            ISoftwareBitmap** converted) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvertWithAlpha(ISoftwareBitmap* source, BitmapPixelFormat format,
                                                     BitmapAlphaMode alpha, ISoftwareBitmap** converted) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(IBuffer* source, BitmapPixelFormat format, INT32 width,
                                                         INT32 height, ISoftwareBitmap** bitmap) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromBuffer(IBuffer* source, BitmapPixelFormat format,
                                                                  INT32 width, INT32 height, BitmapAlphaMode alpha,
                                                                  ISoftwareBitmap** bitmap) = 0;
};

struct ICryptographicBufferStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Compare(IBuffer* first, IBuffer* second, boolean* equal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GenerateRandom(UINT32 length, IBuffer** buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GenerateRandomNumber(UINT32* number) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateFromByteArray(UINT32 length, BYTE* bytes, IBuffer** buffer) = 0;
};

inline constexpr IID IID_OcrEngineStatics = {0x5bffa85a, 0x3384, 0x3540, {0x99, 0x40, 0x69, 0x91, 0x20, 0xd4, 0x28, 0xa8}};
inline constexpr IID IID_SoftwareBitmapStatics = {
    0xdf0385db, 0x672f, 0x4a9d, {0x80, 0x6e, 0xc2, 0x44, 0x2f, 0x34, 0x3e, 0x86}};
inline constexpr IID IID_CryptographicBufferStatics = {
    0x320b7e22, 0x3cb0, 0x4cdf, {0x86, 0x63, 0x1d, 0x28, 0x91, 0x00, 0x65, 0xeb}};
// AsyncOperationCompletedHandler<OcrResult>: the runtime's IID for the
// parameterised delegate over OcrResult (default interface {9bd235b2-175b-3d6a-92e2-388c206e2f63}).
inline constexpr IID IID_OcrResultCompletedHandler = {
    0x989c1371, 0x444a, 0x5e7e, {0xb1, 0x97, 0x9e, 0xaa, 0xf9, 0xd2, 0x82, 0x9a}};

inline constexpr wchar_t kOcrEngineClass[] = L"Windows.Media.Ocr.OcrEngine";
inline constexpr wchar_t kSoftwareBitmapClass[] = L"Windows.Graphics.Imaging.SoftwareBitmap";
inline constexpr wchar_t kCryptographicBufferClass[] = L"Windows.Security.Cryptography.CryptographicBuffer";

}  // namespace wendloft::platform::win32::abi
