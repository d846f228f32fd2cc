// Proves our declaration of the runtime's function table against the real library:
// every entry we call is reached at its index and behaves as that entry must.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/onnx/environment.hpp"
#include "platform/environment.hpp"

namespace wendloft {
namespace {

std::filesystem::path model(const char* name) { return std::filesystem::path(WENDLOFT_TEST_MODELS_DIR) / name; }

TEST(OrtApiLayout, EveryDeclaredEntryBehavesAsItsIndexPromises) {
  auto library = platform::library_loader().open(platform::program_folder() / ONNX_RUNTIME_LIBRARY);
  ASSERT_TRUE(library) << library.error();
  const auto get_base = reinterpret_cast<ort::GetApiBaseFunction>((*library)->symbol(ort::GET_API_BASE_SYMBOL));
  ASSERT_NE(get_base, nullptr);
  EXPECT_STREQ(get_base()->GetVersionString(), "1.24.3");
  const ort::Api* table = get_base()->GetApi(ort::API_VERSION);
  ASSERT_NE(table, nullptr);
  const ort::Api& api = *table;

  // Status entries (0-2, 93).
  ort::Status* status = api.CreateStatus(ort::ERROR_NO_SUCHFILE, "layout probe");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(api.GetErrorCode(status), ort::ERROR_NO_SUCHFILE);
  EXPECT_STREQ(api.GetErrorMessage(status), "layout probe");
  api.ReleaseStatus(status);

  // Environment (3, 6) and options (10, 17, 24, 25, 130, 100): each call succeeds.
  ort::Env* env = nullptr;
  ASSERT_EQ(api.CreateEnv(ort::LOG_WARNING, "layout", &env), nullptr);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(api.DisableTelemetryEvents(env), nullptr);
  ort::SessionOptions* options = nullptr;
  ASSERT_EQ(api.CreateSessionOptions(&options), nullptr);
  EXPECT_EQ(api.SetIntraOpNumThreads(options, 1), nullptr);
  EXPECT_EQ(api.SetInterOpNumThreads(options, 1), nullptr);
  EXPECT_EQ(api.AddSessionConfigEntry(options, "session.intra_op.allow_spinning", "0"), nullptr);
  EXPECT_EQ(api.DisableMemPattern(options), nullptr);
  // Session (7, 30, 31, 36, 37) over the probe model, names through the default allocator (78, 76).
  ort::Session* session = nullptr;
  const std::filesystem::path probe = model("probe.onnx");
  ASSERT_EQ(api.CreateSession(env, probe.c_str(), options, &session), nullptr);
  api.ReleaseSessionOptions(options);
  std::size_t inputs = 0;
  std::size_t outputs = 0;
  EXPECT_EQ(api.SessionGetInputCount(session, &inputs), nullptr);
  EXPECT_EQ(api.SessionGetOutputCount(session, &outputs), nullptr);
  EXPECT_EQ(inputs, 1u);
  EXPECT_EQ(outputs, 1u);
  ort::Allocator* allocator = nullptr;
  ASSERT_EQ(api.GetAllocatorWithDefaultOptions(&allocator), nullptr);
  char* input_name = nullptr;
  char* output_name = nullptr;
  ASSERT_EQ(api.SessionGetInputName(session, 0, allocator, &input_name), nullptr);
  ASSERT_EQ(api.SessionGetOutputName(session, 0, allocator, &output_name), nullptr);
  EXPECT_STREQ(input_name, "pixels");
  EXPECT_STREQ(output_name, "means");

  // Tensors over our own buffer (69, 49, 50, 51, 65, 60, 64, 67, 99).
  ort::MemoryInfo* memory = nullptr;
  ASSERT_EQ(api.CreateCpuMemoryInfo(ort::DEVICE_ALLOCATOR, ort::MEMORY_DEFAULT, &memory), nullptr);
  std::array<float, 3 * 2 * 2> pixels = {1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 4, 8};
  const std::array<std::int64_t, 4> shape = {1, 3, 2, 2};
  ort::Value* input = nullptr;
  ASSERT_EQ(api.CreateTensorWithDataAsOrtValue(memory, pixels.data(), sizeof pixels, shape.data(), shape.size(),
                                               ort::ELEMENT_FLOAT, &input),
            nullptr);
  int is_tensor = 0;
  EXPECT_EQ(api.IsTensor(input, &is_tensor), nullptr);
  EXPECT_EQ(is_tensor, 1);
  void* data = nullptr;
  EXPECT_EQ(api.GetTensorMutableData(input, &data), nullptr);
  EXPECT_EQ(data, pixels.data());  // no copy
  ort::TensorTypeAndShapeInfo* info = nullptr;
  ASSERT_EQ(api.GetTensorTypeAndShape(input, &info), nullptr);
  int element = 0;
  std::size_t count = 0;
  EXPECT_EQ(api.GetTensorElementType(info, &element), nullptr);
  EXPECT_EQ(api.GetTensorShapeElementCount(info, &count), nullptr);
  EXPECT_EQ(element, ort::ELEMENT_FLOAT);
  EXPECT_EQ(count, 12u);
  api.ReleaseTensorTypeAndShapeInfo(info);
  int kind = 0;
  EXPECT_EQ(api.GetValueType(input, &kind), nullptr);
  EXPECT_EQ(kind, ort::VALUE_TENSOR);

  // Run (9) and read the result; release entries (96, 94, 95, 92).
  ort::Value* output = nullptr;
  const ort::Value* input_values[] = {input};
  ASSERT_EQ(api.Run(session, nullptr, &input_name, input_values, 1, &output_name, 1, &output), nullptr);
  void* result = nullptr;
  ASSERT_EQ(api.GetTensorMutableData(output, &result), nullptr);
  const float* means = static_cast<const float*>(result);
  EXPECT_FLOAT_EQ(means[0], 1.0f);
  EXPECT_FLOAT_EQ(means[1], 2.0f);
  EXPECT_FLOAT_EQ(means[2], 3.0f);
  EXPECT_EQ(api.AllocatorFree(allocator, input_name), nullptr);
  EXPECT_EQ(api.AllocatorFree(allocator, output_name), nullptr);
  api.ReleaseValue(output);
  api.ReleaseValue(input);
  api.ReleaseMemoryInfo(memory);
  api.ReleaseSession(session);
  api.ReleaseEnv(env);
}

}  // namespace
}  // namespace wendloft
