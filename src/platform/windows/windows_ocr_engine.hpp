#pragma once
// Windows.Media.Ocr behind the platform's OCR interface, with the reason when
// there is no engine.
#include <expected>
#include <memory>

#include "platform/ocr_engine.hpp"
#include "platform/windows/windows_ocr_abi.hpp"
#include "platform/windows/windows_winrt.hpp"

namespace wendloft::platform::win32 {

// The runtime classes an engine is made from, as their activation factories give them.
struct OcrRuntimeClasses {
  ComPtr<abi::IOcrEngineStatics> engines;
  ComPtr<abi::ISoftwareBitmapStatics> bitmaps;
  ComPtr<abi::ICryptographicBufferStatics> buffers;
};

// The engine for the user's profile languages made from those classes: null
// when no OCR language is installed, the failed call otherwise.
std::expected<std::unique_ptr<OcrEngine>, OcrError> make_winrt_ocr_engine(OcrRuntimeClasses classes);

// The engine for the user's profile languages: null when no OCR language is
// installed; the failed call's code and text when the runtime classes cannot
// be had (no Windows Runtime, a class not registered).
std::expected<std::unique_ptr<OcrEngine>, OcrError> open_winrt_ocr_engine();

}  // namespace wendloft::platform::win32
