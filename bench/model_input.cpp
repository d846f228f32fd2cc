// Figures for building a model's input (crop, bilinear resample, normalisation) at
// N = 384 and 448, beside a plain reference loop written only for this comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/onnx/model_session.hpp"
#include "support/test_images.hpp"

namespace {

using namespace wendloft;

const test::TestImage& desktop() {
  static const test::TestImage image = [] {
    test::TestImage i(1920, 1080);
    i.paint_photo(0, 0, 1920, 1080, 9);
    return i;
  }();
  return image;
}

constexpr CropBox kCrop{300, 200, 900, 640};

// The textbook form: per output sample, clamp the centre, floor, blend four pixels.
void reference_input(ModelSlot slot, std::vector<float>& planes, const test::TestImage& image, CropBox box) {
  const ModelSlotInfo& info = slot_info(slot);
  const std::uint32_t n = info.input_size;
  const std::size_t stride = std::size_t{image.width} * 4;
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = 0; j < n; ++j) {
      float y = (i + 0.5f) * box.height / n + box.y - 0.5f;
      float x = (j + 0.5f) * box.width / n + box.x - 0.5f;
      y = std::fmin(std::fmax(y, float(box.y)), float(box.y + box.height - 1));
      x = std::fmin(std::fmax(x, float(box.x)), float(box.x + box.width - 1));
      const auto y0 = static_cast<std::uint32_t>(std::floor(y));
      const auto x0 = static_cast<std::uint32_t>(std::floor(x));
      const std::uint32_t y1 = std::min(y0 + 1, box.y + box.height - 1);
      const std::uint32_t x1 = std::min(x0 + 1, box.x + box.width - 1);
      const float ty = y - y0;
      const float tx = x - x0;
      for (int c = 0; c < 3; ++c) {
        const int byte = 2 - c;  // R, G, B from B, G, R
        const float p00 = image.bytes[y0 * stride + x0 * 4 + byte];
        const float p01 = image.bytes[y0 * stride + x1 * 4 + byte];
        const float p10 = image.bytes[y1 * stride + x0 * 4 + byte];
        const float p11 = image.bytes[y1 * stride + x1 * 4 + byte];
        const float v = ((p11 * tx + p10 * (1 - tx)) * ty + (p01 * tx + p00 * (1 - tx)) * (1 - ty)) / 255.0f;
        planes[(static_cast<std::size_t>(c) * n + i) * n + j] = (v - info.mean[c]) / info.deviation[c];
      }
    }
  }
}

void BM_FillModelInput(benchmark::State& state, ModelSlot slot) {
  const auto& image = desktop();
  const std::size_t n = slot_info(slot).input_size;
  std::vector<float> planes(3 * n * n);
  for (auto _ : state) {
    auto filled = fill_model_input(slot, planes, image.bytes.data(), image.bytes.size(), std::size_t{image.width} * 4,
                                   kCrop);
    benchmark::DoNotOptimize(filled);
    benchmark::DoNotOptimize(planes.data());
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_ReferenceLoop(benchmark::State& state, ModelSlot slot) {
  const std::size_t n = slot_info(slot).input_size;
  std::vector<float> planes(3 * n * n);
  for (auto _ : state) {
    reference_input(slot, planes, desktop(), kCrop);
    benchmark::DoNotOptimize(planes.data());
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}

BENCHMARK_CAPTURE(BM_FillModelInput, n384, ModelSlot::marqo);
BENCHMARK_CAPTURE(BM_ReferenceLoop, n384, ModelSlot::marqo);
BENCHMARK_CAPTURE(BM_FillModelInput, n448, ModelSlot::freepik);
BENCHMARK_CAPTURE(BM_ReferenceLoop, n448, ModelSlot::freepik);

}  // namespace

BENCHMARK_MAIN();
