#include "core/ocr/recognize_text.hpp"

#include <gtest/gtest.h>

#include "support/data_folder_fixture.hpp"
#include "support/fake_ocr_engine.hpp"

namespace wendloft {
namespace {

using test::fake_line;
using test::FakeOcrCompletion;

class RecognizeTextTest : public test::DataFolderTest {
 protected:
  CapturedFrame frame{std::vector<std::uint8_t>(64 * 32 * 4, 0xff), 64, 32};
  test::FakeOcrEngine engine;
};

TEST_F(RecognizeTextTest, LinesComeBackLowerCasedWithTheirFirstWordsPosition) {
  const std::u16string unpaired = std::u16string(u"bad ") + char16_t(0xd800) + u"x";
  engine.lines = std::vector<platform::OcrResultLine>{
      fake_line(u"BUY NOW Today", 12.5f, 40.0f),
      fake_line(u"\u00C0BC \u0130STANBUL", 3.0f, 7.0f),
      fake_line(u"no boxes here", 99.0f, 99.0f, false),
      platform::OcrResultLine{u"", {}},
      fake_line(unpaired, 1.0f, 2.0f),
  };
  auto lines = recognize_text(engine, frame);
  ASSERT_TRUE(lines);
  const std::vector<OcrLine> expected = {
      {"buy now today", 12.5f, 40.0f},
      {"\u00e0bc i\u0307stanbul", 3.0f, 7.0f},  // full lower-casing: the dotted capital I becomes i + dot
      {"no boxes here", 0, 0},
      {"", 0, 0},
      {"bad \xEF\xBF\xBDx", 1.0f, 2.0f},  // an unpaired surrogate becomes U+FFFD
  };
  EXPECT_EQ(*lines, expected);
  EXPECT_EQ(engine.last_width, 64u);
  EXPECT_EQ(engine.last_height, 32u);
}

TEST_F(RecognizeTextTest, WaitsForALaterCompletion) {
  engine.completion = FakeOcrCompletion::later;
  engine.lines = std::vector<platform::OcrResultLine>{fake_line(u"Slow Engine", 1, 1)};
  auto lines = recognize_text(engine, frame);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ(lines->front().text, "slow engine");
}

TEST_F(RecognizeTextTest, ARecognitionThatNeverEndsFailsTheReadAfterTheLimit) {
  engine.completion = FakeOcrCompletion::never;
  auto lines = recognize_text(engine, frame, std::chrono::milliseconds(50));
  ASSERT_FALSE(lines);
  EXPECT_EQ(lines.error().code, OCR_TIMEOUT_CODE);
  EXPECT_NE(log_text().find("ocr-timed-out waited_ms=50\n"), std::string::npos) << log_text();
  EXPECT_EQ(OCR_WAIT_LIMIT, std::chrono::milliseconds(30'000));
}

TEST_F(RecognizeTextTest, EngineErrorsEndTheReadWithTheirCodeAndText) {
  const platform::OcrError error{static_cast<std::int32_t>(0x80070008u), "not enough memory"};
  struct Case {
    const char* name;
    void (*arrange)(test::FakeOcrEngine&, const platform::OcrError&);
  };
  const Case cases[] = {
      {"bitmap", [](test::FakeOcrEngine& e, const platform::OcrError& x) { e.bitmap_error = x; }},
      {"recognition start", [](test::FakeOcrEngine& e, const platform::OcrError& x) { e.recognize_error = x; }},
      {"result", [](test::FakeOcrEngine& e, const platform::OcrError& x) { e.lines = std::unexpected(x); }},
  };
  for (const Case& c : cases) {
    test::FakeOcrEngine failing;
    c.arrange(failing, error);
    auto lines = recognize_text(failing, frame);
    ASSERT_FALSE(lines) << c.name;
    EXPECT_EQ(lines.error().code, error.code) << c.name;
    EXPECT_EQ(lines.error().message, error.message) << c.name;
  }
}

}  // namespace
}  // namespace wendloft
