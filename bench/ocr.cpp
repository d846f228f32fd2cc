// Tesseract on a 1920x1080 screenshot at the level the scanner reads it
// (level 0 at this size): a sparse screen and a text-dense one. The engine works
// on a thread of its own, so the figure that counts is the wall time.
#include <benchmark/benchmark.h>

#include "core/capture/mip_levels.hpp"
#include "core/ocr/ocr_setup.hpp"
#include "core/ocr/recognize_text.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_folder.hpp"
#include "support/text_image.hpp"

namespace {

using namespace wendloft;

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
  const test::FakeImage image = test::render_text_image(1920, 1080, lines, pointsize);
  OcrSetup ocr = prepare_ocr(platform::create_ocr_engine_from_user_profile_languages());
  if (!ocr.engine) {
    state.SkipWithError("no Tesseract English data");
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
