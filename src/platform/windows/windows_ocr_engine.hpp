#pragma once
// Windows.Media.Ocr behind the platform's OCR interface, with the reason when
// there is no engine.
#include <expected>
#include <memory>

#include "platform/ocr_engine.hpp"

namespace wendloft::platform::win32 {

// The engine for the user's profile languages: null when no OCR language is
// installed; the failed call's code and text when the runtime classes cannot
// be had (no Windows Runtime, a class not registered).
std::expected<std::unique_ptr<OcrEngine>, OcrError> open_winrt_ocr_engine();

}  // namespace wendloft::platform::win32
