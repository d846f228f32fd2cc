#pragma once
// What the server offers for one model slot, and the rules it must keep.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/error.hpp"
#include "core/json/value.hpp"

namespace wendloft {

inline constexpr std::uint64_t MAX_MODEL_BYTES = 419'430'400;  // 400 MiB

struct ModelInfo {
  std::string name;     // 1-60 of A-Z a-z 0-9 _ -
  std::string version;  // 1-40 of A-Z a-z 0-9 . _ -
  std::string url;      // holds "/v1/model/" and a download name
  std::string sha256;   // 64 hex digits, either case
  std::uint64_t bytes = 0;  // 1 to MAX_MODEL_BYTES
};

// The reply of "v1/model?slot=": every field required, no rule checked.
std::expected<ModelInfo, json::Error> read_model_info(const json::Value& value);

// Every rule above holds.
bool is_valid_model_info(const ModelInfo& info);

// The text after the last "/v1/model/" when it is 1-120 of A-Z a-z 0-9 . _ -.
std::optional<std::string> model_name_from_url(std::string_view url);

// The model's file in the models folder: "{name}-{version}.onnx".
std::string model_file_name(const ModelInfo& info);

}  // namespace wendloft
