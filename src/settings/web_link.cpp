#include "settings/web_link.hpp"

#include <string>

namespace wendloft::settings {

namespace {
bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

void open_web_link(std::string_view url, platform::ShellOpener& opener) {
  if (starts_with_ascii_nocase(url, "http://") || starts_with_ascii_nocase(url, "https://"))
    opener.open(std::string(url));
}

}  // namespace wendloft::settings
