#include "platform/settings_window.hpp"

namespace wendloft::platform {

std::string_view SchemeReply::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return {};
}

std::string scheme_request_target(std::string_view uri) {
  const std::size_t authority = uri.find("://");
  std::string_view rest = authority == std::string_view::npos ? uri : uri.substr(authority + 3);
  const std::size_t path = rest.find_first_of("/?#");
  rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
  rest = rest.substr(0, rest.find('#'));
  std::string result = rest.empty() || rest.front() == '?' ? "/" : "";
  result.append(rest);
  return result;
}

}  // namespace wendloft::platform
