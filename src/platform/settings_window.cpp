#include "platform/settings_window.hpp"

namespace wendloft::platform {

std::string_view SchemeReply::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return {};
}

}  // namespace wendloft::platform
