// Figures for one inference on a small convolutional test model: run_model (crop,
// resample, tensor, run, output copy) beside a bare call of the runtime on a
// tensor prepared once; the difference is our wrapper's cost.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "core/onnx/model_session.hpp"
#include "support/test_images.hpp"

namespace {

using namespace wendloft;

const std::filesystem::path kModel = std::filesystem::path(WENDLOFT_TEST_MODELS_DIR) / "small_conv.onnx";
constexpr ModelSlot kSlot = ModelSlot::marqo;  // 384 x 384 input

const ModelSession* session() {
  static std::optional<ModelSession> loaded = [] () -> std::optional<ModelSession> {
    const auto& environment = onnx_environment_init();
    if (!environment) {
      std::fprintf(stderr, "onnx: %s\n", environment.error().c_str());
      return std::nullopt;
    }
    auto made = create_model_session(*environment, kModel, kSlot);
    if (!made) {
      std::fprintf(stderr, "onnx: %s\n", made.error().c_str());
      return std::nullopt;
    }
    return std::move(*made);
  }();
  return loaded ? &*loaded : nullptr;
}

void BM_RunModel(benchmark::State& state) {
  const ModelSession* model = session();
  if (model == nullptr) return state.SkipWithError("no session");
  test::TestImage image(640, 480);
  image.paint_photo(0, 0, 640, 480, 4);
  for (auto _ : state) {
    auto values = run_model(*model, image.bytes.data(), image.bytes.size(), 640 * 4, CropBox{0, 0, 640, 480});
    if (!values) return state.SkipWithError(values.error().c_str());
    benchmark::DoNotOptimize(values->data());
  }
}

void BM_BareRuntimeRun(benchmark::State& state) {
  const ModelSession* model = session();
  if (model == nullptr) return state.SkipWithError("no session");
  const OnnxEnvironment& environment = model->environment();
  const ort::Api& api = *environment.api;
  const std::int64_t n = slot_info(kSlot).input_size;
  std::vector<float> planes(static_cast<std::size_t>(3 * n * n), 0.25f);
  const std::array<std::int64_t, 4> shape = {1, 3, n, n};
  ort::Value* input = nullptr;
  if (api.CreateTensorWithDataAsOrtValue(environment.cpu_memory, planes.data(), planes.size() * sizeof(float),
                                         shape.data(), shape.size(), ort::ELEMENT_FLOAT, &input) != nullptr)
    return state.SkipWithError("tensor");
  const char* input_name = model->input_names().front().c_str();
  const char* output_name = model->output_names().front().c_str();
  const ort::Value* inputs[] = {input};
  for (auto _ : state) {
    ort::Value* output = nullptr;
    if (ort::StatusPtr status = api.Run(model->handle(), nullptr, &input_name, inputs, 1, &output_name, 1, &output)) {
      api.ReleaseStatus(status);
      return state.SkipWithError("run");
    }
    void* data = nullptr;
    take_error(api, api.GetTensorMutableData(output, &data));
    benchmark::DoNotOptimize(data);
    api.ReleaseValue(output);
  }
  api.ReleaseValue(input);
}

BENCHMARK(BM_RunModel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRuntimeRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
