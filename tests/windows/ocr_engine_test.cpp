// The Windows.Media.Ocr backend against an in-process stand-in of the runtime
// classes, read through the scanner's own recognize_text: the bitmap it asks
// for, a recognition completed on another thread or before anyone waits, the
// lines and first-word positions, and the failures of the runtime's calls.
#include <gtest/gtest.h>

#include "core/ocr/recognize_text.hpp"
#include "fake_winrt_ocr.hpp"
#include "platform/windows/windows_ocr_engine.hpp"

namespace {

namespace platform = wendloft::platform;
namespace win32 = wendloft::platform::win32;
using wendloft::OcrLine;
using namespace wendloft::testing;

class WinRtOcrEngineTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::OcrEngine> engine() {
    auto made = win32::make_winrt_ocr_engine({&engines_, &bitmaps_, &buffers_});
    EXPECT_TRUE(made) << made.error().message;
    return made ? std::move(*made) : nullptr;
  }

  // The result: a line with two words, a line whose first word has no box, a line without words.
  void fill_result() {
    auto& lines = engines_.engine.operation.result.lines.items;
    first_.words.items = {&hello_, &there_};
    second_.words.items = {&boxless_};
    lines = {&first_, &second_, &empty_};
  }

  static wendloft::CapturedFrame frame() {
    wendloft::CapturedFrame frame;
    frame.width = 4;
    frame.height = 2;
    for (int i = 0; i < 32; ++i) frame.bytes.push_back(static_cast<std::uint8_t>(i));
    return frame;
  }

  FakeEngineStatics engines_;
  FakeBitmapStatics bitmaps_;
  FakeBufferStatics buffers_;
  FakeLine first_{L"HELLO \u00C9T\u00C9"}, second_{L"Box-less"}, empty_{L""};
  FakeWord hello_{L"HELLO", winrt::Rect{12.5f, 30, 40, 10}}, there_{L"\u00C9T\u00C9", winrt::Rect{60, 30, 20, 10}};
  FakeWord boxless_{L"Box-less", std::nullopt};
};

TEST_F(WinRtOcrEngineTest, ARecognitionFinishedOnAnotherThreadGivesTheLowerCasedLinesAndFirstWordPlaces) {
  fill_result();
  engines_.engine.operation.complete_later();
  auto ocr = engine();
  ASSERT_TRUE(ocr);

  const auto lines = wendloft::recognize_text(*ocr, frame(), std::chrono::seconds(20));
  ASSERT_TRUE(lines) << lines.error().message;
  EXPECT_EQ(*lines, (std::vector<OcrLine>{{"hello \xC3\xA9t\xC3\xA9", 12.5f, 30}, {"box-less", 0, 0}, {"", 0, 0}}));

  // The frame went in whole, as a Bgra8 bitmap of its size with alpha ignored.
  EXPECT_EQ(buffers_.bytes, std::string(reinterpret_cast<const char*>(frame().bytes.data()), 32));
  EXPECT_EQ(bitmaps_.source, &buffers_.buffer);
  EXPECT_EQ((std::array{bitmaps_.format, bitmaps_.width, bitmaps_.height, bitmaps_.alpha}),
            (std::array<INT32, 4>{87, 4, 2, 2}));
  EXPECT_EQ(engines_.engine.recognised, std::vector<winrt::ISoftwareBitmap*>{&bitmaps_.bitmap});
}

TEST_F(WinRtOcrEngineTest, ARecognitionCompletedBeforeAnyoneWaitsIsReadAtOnce) {
  fill_result();
  engines_.engine.operation.complete_now();
  auto ocr = engine();
  ASSERT_TRUE(ocr);
  const auto lines = wendloft::recognize_text(*ocr, frame(), std::chrono::milliseconds(1));
  ASSERT_TRUE(lines) << lines.error().message;
  EXPECT_EQ(lines->size(), 3u);
}

TEST_F(WinRtOcrEngineTest, TheRuntimesFailuresComeBackWithTheirCodes) {
  struct Case {
    const char* name;
    HRESULT recognise, results;
  };
  for (const Case& c : {Case{"recognition refused", E_OUTOFMEMORY, S_OK}, Case{"recognition failed", S_OK, E_FAIL}}) {
    SCOPED_TRACE(c.name);
    FakeEngineStatics engines;
    engines.engine.failure = c.recognise;
    engines.engine.operation.failure = c.results;
    engines.engine.operation.complete_now();
    auto made = win32::make_winrt_ocr_engine({&engines, &bitmaps_, &buffers_});
    ASSERT_TRUE(made && *made);
    const auto lines = wendloft::recognize_text(**made, frame(), std::chrono::seconds(5));
    ASSERT_FALSE(lines);
    EXPECT_EQ(lines.error().code, static_cast<std::int32_t>(FAILED(c.recognise) ? c.recognise : c.results));
    EXPECT_NE(lines.error().message.find("(0x"), std::string::npos) << lines.error().message;
  }
  // A bitmap whose bytes do not fill it is refused before the runtime sees it.
  auto ocr = engine();
  ASSERT_TRUE(ocr);
  const std::vector<std::uint8_t> short_bytes(31);
  const auto bitmap = ocr->create_bitmap(short_bytes, 4, 2);
  ASSERT_FALSE(bitmap);
  EXPECT_EQ(bitmap.error().code, static_cast<std::int32_t>(E_INVALIDARG));
}

TEST_F(WinRtOcrEngineTest, TellsItsLimitAndLanguageAndIsNoneWithoutALanguage) {
  auto ocr = engine();
  ASSERT_TRUE(ocr);
  EXPECT_EQ(ocr->max_image_dimension(), 2600u);
  EXPECT_EQ(ocr->recognizer_language_tag(), std::string("en-GB"));

  engines_.has_language = false;
  const auto none = win32::make_winrt_ocr_engine({&engines_, &bitmaps_, &buffers_});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, nullptr);
}

}  // namespace
