#include "core/http/headers.hpp"

namespace wendloft {

bool is_safe_header_value(std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::optional<std::vector<std::string>> request_headers(bool has_body, std::optional<std::string_view> token) {
  std::vector<std::string> lines{"Accept: application/json"};
  if (has_body) lines.emplace_back("Content-Type: application/json");
  if (token) {
    if (!is_safe_header_value(*token)) return std::nullopt;
    lines.push_back("Authorization: Bearer " + std::string(*token));
  }
  return lines;
}

}  // namespace wendloft
