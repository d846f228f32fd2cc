// The OCR engine (Linux: Tesseract; Windows: Windows.Media.Ocr) on a 1920x1080
// screenshot at the level the scanner reads it (level 0 at this size): a sparse
// screen and a text-dense one, black on white. The engine works on a thread of
// its own, so the figure that counts is the wall time.
#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "windows_screen.hpp"
#endif

#include "core/capture/mip_levels.hpp"
#include "core/ocr/ocr_setup.hpp"
#include "core/ocr/recognize_text.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "support/text_image.hpp"

namespace {

using namespace wendloft;

#ifdef _WIN32
constexpr const char* kNoEngine = "no OCR engine for the profile languages";

using platform::top_down_bgra_bitmap_info;

// Black text of `pointsize` pixels on white, drawn by GDI as ImageMagick draws it on Linux.
test::FakeImage text_screen(int width, int height, const std::vector<test::TextPlacement>& lines, int pointsize) {
  const BITMAPINFO info = top_down_bgra_bitmap_info(width, height);
  void* bits = nullptr;
  const HDC dc = ::CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HFONT font = ::CreateFontW(-pointsize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                                   L"Segoe UI");
  if (!dc || !bitmap || !font) throw std::runtime_error("GDI could not make the text image");
  const HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  const HGDIOBJ old_font = ::SelectObject(dc, font);
  const RECT all{0, 0, width, height};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  for (const test::TextPlacement& line : lines) {
    const std::wstring text(line.text.begin(), line.text.end());  // the benchmark's lines are ASCII
    ::TextOutW(dc, line.x, line.baseline, text.c_str(), static_cast<int>(text.size()));
  }
  ::GdiFlush();
  test::FakeImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  image.bgra.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::memcpy(image.bgra.data(), bits, image.bgra.size());
  for (std::size_t i = 3; i < image.bgra.size(); i += 4) image.bgra[i] = 255;  // GDI leaves alpha at 0
  ::SelectObject(dc, old_font);
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(font);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return image;
}
#else
constexpr const char* kNoEngine = "no Tesseract English data";

test::FakeImage text_screen(int width, int height, const std::vector<test::TextPlacement>& lines, int pointsize) {
  return test::render_text_image(width, height, lines, pointsize);
}
#endif

std::vector<test::TextPlacement> sparse_screen() {
  return {{"Inbox (3)", 40, 60}, {"Meeting notes for Thursday", 400, 300}, {"Send", 1700, 1000}};
}

std::vector<test::TextPlacement> dense_screen() {
  std::vector<test::TextPlacement> lines;
  const char* sentence = "The quick brown fox jumps over the lazy dog while the scanner reads every line";
  for (int row = 0; row < 45; ++row) {
    lines.push_back({std::to_string(row + 1) + ". " + sentence, 20, 30 + row * 23});
  }
  return lines;
}

void recognise(benchmark::State& state, const std::vector<test::TextPlacement>& lines, int pointsize) {
  test::TempFolder data;
  test::ScopedEnv local_app_data("LOCALAPPDATA", data.path().string());
  const test::FakeImage image = text_screen(1920, 1080, lines, pointsize);
  OcrSetup ocr = prepare_ocr(platform::create_ocr_engine_from_user_profile_languages());
  if (!ocr.engine) {
    state.SkipWithError(kNoEngine);
    return;
  }
  const std::uint32_t level = ocr_read_level(1920, mip_level_count(1920, 1080), ocr.max_dimension);
  if (level != 0) state.SkipWithError("a 1080p screen is read at level 0");
  const CapturedFrame frame{image.bgra, image.width, image.height};
  std::size_t count = 0;
  for (auto _ : state) {
    auto read = recognize_text(*ocr.engine, frame);
    if (!read) state.SkipWithError("recognition failed");
    count = read ? read->size() : 0;
  }
  state.counters["lines"] = static_cast<double>(count);
}

void BM_SparseScreen(benchmark::State& state) { recognise(state, sparse_screen(), 20); }
BENCHMARK(BM_SparseScreen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DenseScreen(benchmark::State& state) { recognise(state, dense_screen(), 16); }
BENCHMARK(BM_DenseScreen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
