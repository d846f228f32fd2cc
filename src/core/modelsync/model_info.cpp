#include "core/modelsync/model_info.hpp"

#include <algorithm>
#include <array>

#include "core/json/record.hpp"

namespace wendloft {

namespace {

bool is_ascii_alphanumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// 1 to `max` characters, each alphanumeric or one of `extra`.
bool is_word(std::string_view text, std::size_t max, std::string_view extra) {
  if (text.empty() || text.size() > max) return false;
  return std::ranges::all_of(text, [&](char c) { return is_ascii_alphanumeric(c) || extra.find(c) != extra.npos; });
}

}  // namespace

std::expected<ModelInfo, json::Error> read_model_info(const json::Value& value) {
  static constexpr std::array<std::string_view, 5> kFields{"name", "version", "url", "sha256", "bytes"};
  ModelInfo info;
  json::Record record(value, "struct ModelInfo", kFields);
  record.required(0, info.name).required(1, info.version).required(2, info.url).required(3, info.sha256);
  record.required(4, info.bytes);
  return record.finish(std::move(info));
}

bool is_valid_model_info(const ModelInfo& info) {
  return is_word(info.name, 60, "_-") && is_word(info.version, 40, "._-") && model_name_from_url(info.url) &&
         info.sha256.size() == 64 && std::ranges::all_of(info.sha256, is_hex_digit) && info.bytes >= 1 &&
         info.bytes <= MAX_MODEL_BYTES;
}

std::optional<std::string> model_name_from_url(std::string_view url) {
  constexpr std::string_view kMarker = "/v1/model/";
  const auto at = url.rfind(kMarker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view name = url.substr(at + kMarker.size());
  if (!is_word(name, 120, "._-")) return std::nullopt;
  return std::string(name);
}

std::string model_file_name(const ModelInfo& info) { return info.name + "-" + info.version + ".onnx"; }

}  // namespace wendloft
