#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "core/onnx/model_session.hpp"

namespace wendloft {
namespace {

// The offset one past the last byte a crop reads, or nothing when it does not fit in 64 bits.
std::optional<std::uint64_t> crop_end(std::size_t stride, CropBox box) {
  const std::uint64_t last_column = std::uint64_t{box.x} + (box.width == 0 ? 0 : box.width - 1);
  const std::uint64_t last_row = std::uint64_t{box.y} + (box.height == 0 ? 0 : box.height - 1);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (last_row != 0 && stride > (kMax - last_column * 4 - 3) / last_row) return std::nullopt;
  return last_row * stride + last_column * 4 + 3;
}

struct Tap {
  std::uint32_t low;   // ⌊s⌋
  std::uint32_t high;  // min(⌊s⌋ + 1, last)
  float weight;        // s − ⌊s⌋
};

// Sample positions along one axis: centre (i + 0.5) × size / n + origin − 0.5, clamped to the crop.
std::vector<Tap> taps(std::uint32_t n, std::uint32_t origin, std::uint32_t size) {
  const float scale = static_cast<float>(size == 0 ? 1 : size);
  const float first = static_cast<float>(origin);
  const std::uint32_t last_index = origin + (size == 0 ? 0 : size - 1);
  const float last = static_cast<float>(last_index);
  std::vector<Tap> result(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    float s = (static_cast<float>(i) + 0.5f) * scale / static_cast<float>(n) + first - 0.5f;
    s = s < first ? first : (s > last ? last : s);
    // Far from the origin a float rounds up past the last index: the pixel taken stays inside the crop.
    const auto low = static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(s), last_index));
    result[i] = Tap{low, std::min(low + 1, last_index), s - static_cast<float>(low)};
  }
  return result;
}

}  // namespace

std::expected<void, std::string> fill_model_input(ModelSlot slot, std::span<float> planes, const std::uint8_t* bytes,
                                                  std::size_t length, std::size_t stride, CropBox box) {
  const ModelSlotInfo& info = slot_info(slot);
  const std::uint32_t n = info.input_size;
  const std::size_t plane = std::size_t{n} * n;
  if (planes.size() < 3 * plane) return std::unexpected(std::string("the input buffer is too small"));
  const auto end = crop_end(stride, box);
  if (bytes == nullptr || !end || *end > length)
    return std::unexpected(fmt::format("crop {},{} {}x{} with stride {} lies outside the {}-byte image", box.x, box.y,
                                       box.width, box.height, stride, length));
  const std::vector<Tap> rows = taps(n, box.y, box.height);
  const std::vector<Tap> columns = taps(n, box.x, box.width);
  const std::array<float, 3>& mean = info.mean;
  const std::array<float, 3>& deviation = info.deviation;
  float* red = planes.data();
  float* green = red + plane;
  float* blue = green + plane;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Tap& r = rows[i];
    const std::uint8_t* row0 = bytes + r.low * stride;
    const std::uint8_t* row1 = bytes + r.high * stride;
    const float ty = r.weight;
    for (std::uint32_t j = 0; j < n; ++j) {
      const Tap& c = columns[j];
      const float tx = c.weight;
      const std::uint8_t* p00 = row0 + std::size_t{c.low} * 4;
      const std::uint8_t* p01 = row0 + std::size_t{c.high} * 4;
      const std::uint8_t* p10 = row1 + std::size_t{c.low} * 4;
      const std::uint8_t* p11 = row1 + std::size_t{c.high} * 4;
      const auto sample = [&](int channel) {
        return ((p11[channel] * tx + p10[channel] * (1.0f - tx)) * ty +
                (p01[channel] * tx + p00[channel] * (1.0f - tx)) * (1.0f - ty)) /
               255.0f;
      };
      const std::size_t at = std::size_t{i} * n + j;
      red[at] = (sample(2) - mean[0]) / deviation[0];
      green[at] = (sample(1) - mean[1]) / deviation[1];
      blue[at] = (sample(0) - mean[2]) / deviation[2];
    }
  }
  return {};
}

std::expected<std::vector<float>, std::string> run_prepared(const ModelSession& session, std::span<float> planes) {
  const OnnxEnvironment& environment = session.environment();
  const ort::Api& api = *environment.api;
  const std::int64_t n = slot_info(session.slot()).input_size;
  const std::array<std::int64_t, 4> shape = {1, 3, n, n};
  ort::Value* input = nullptr;
  if (auto error = take_error(api, api.CreateTensorWithDataAsOrtValue(environment.cpu_memory, planes.data(),
                                                                      planes.size_bytes(), shape.data(), shape.size(),
                                                                      ort::ELEMENT_FLOAT, &input));
      !error.empty())
    return std::unexpected(error);

  const char* input_name = session.input_names().front().c_str();
  std::vector<const char*> output_names;
  for (const auto& name : session.output_names()) output_names.push_back(name.c_str());
  std::vector<ort::Value*> outputs(output_names.size(), nullptr);
  const ort::Value* inputs[] = {input};
  std::string error = take_error(api, api.Run(session.handle(), nullptr, &input_name, inputs, 1, output_names.data(),
                                              output_names.size(), outputs.data()));
  api.ReleaseValue(input);

  std::vector<float> values;
  for (std::size_t i = 0; i < outputs.size() && error.empty(); ++i) {
    int kind = ort::VALUE_UNKNOWN;
    error = take_error(api, api.GetValueType(outputs[i], &kind));
    if (!error.empty()) break;
    ort::TensorTypeAndShapeInfo* info = nullptr;
    if (kind == ort::VALUE_TENSOR) error = take_error(api, api.GetTensorTypeAndShape(outputs[i], &info));
    int element = ort::ELEMENT_UNDEFINED;
    std::size_t count = 0;
    if (error.empty() && info != nullptr) error = take_error(api, api.GetTensorElementType(info, &element));
    if (error.empty() && info != nullptr) error = take_error(api, api.GetTensorShapeElementCount(info, &count));
    if (info != nullptr) api.ReleaseTensorTypeAndShapeInfo(info);
    if (!error.empty()) break;
    if (kind != ort::VALUE_TENSOR || element != ort::ELEMENT_FLOAT) {
      error = fmt::format("output {} is not a float tensor", session.output_names()[i]);
      break;
    }
    void* data = nullptr;
    if (count > 0) error = take_error(api, api.GetTensorMutableData(outputs[i], &data));
    if (!error.empty()) break;
    const float* floats = static_cast<const float*>(data);
    values.insert(values.end(), floats, floats + count);
  }
  for (ort::Value* output : outputs)
    if (output != nullptr) api.ReleaseValue(output);
  if (!error.empty()) return std::unexpected(error);
  return values;
}

std::expected<std::vector<float>, std::string> run_model(const ModelSession& session, const std::uint8_t* bytes,
                                                         std::size_t length, std::size_t stride, CropBox box) {
  const std::size_t n = slot_info(session.slot()).input_size;
  std::vector<float> planes(3 * n * n);
  if (auto filled = fill_model_input(session.slot(), planes, bytes, length, stride, box); !filled)
    return std::unexpected(filled.error());
  return run_prepared(session, planes);
}

}  // namespace wendloft
