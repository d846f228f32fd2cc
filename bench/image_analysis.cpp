// Figures for change detection and photo-region finding on a 960 x 540 analysis image
// (a 1920 x 1080 display at level 1): a screenshot-like picture and a photo-heavy one.
#include <benchmark/benchmark.h>

#include "core/vision/dhash.hpp"
#include "core/vision/photo_regions.hpp"
#include "support/test_images.hpp"

namespace {

using namespace wendloft;

const test::TestImage& screenshot() {
  static const test::TestImage image = [] {
    test::TestImage i(960, 540);
    i.paint_text_screen();
    i.paint_photo(600, 120, 200, 140, 3);  // one picture among the text
    return i;
  }();
  return image;
}

const test::TestImage& photo_heavy() {
  static const test::TestImage image = [] {
    test::TestImage i(960, 540, 30, 30, 30);
    std::uint32_t seed = 1;
    for (std::uint32_t y = 16; y + 150 < 540; y += 170)
      for (std::uint32_t x = 16; x + 200 < 960; x += 230) i.paint_photo(x, y, 200, 150, seed++);
    return i;
  }();
  return image;
}

void BM_Dhash64(benchmark::State& state, const test::TestImage& (*image)()) {
  const ImageView view = image().view();
  for (auto _ : state) benchmark::DoNotOptimize(dhash64(view));
  state.SetItemsProcessed(state.iterations() * view.width * view.height);
}

void BM_FindPhotoRegions(benchmark::State& state, const test::TestImage& (*image)()) {
  const ImageView view = image().view();
  std::size_t regions = 0;
  for (auto _ : state) {
    auto found = find_photo_regions(view);
    regions = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["regions"] = static_cast<double>(regions);
  state.SetItemsProcessed(state.iterations() * view.width * view.height);
}

BENCHMARK_CAPTURE(BM_Dhash64, screenshot, screenshot);
BENCHMARK_CAPTURE(BM_Dhash64, photo_heavy, photo_heavy);
BENCHMARK_CAPTURE(BM_FindPhotoRegions, screenshot, screenshot);
BENCHMARK_CAPTURE(BM_FindPhotoRegions, photo_heavy, photo_heavy);

}  // namespace

BENCHMARK_MAIN();
