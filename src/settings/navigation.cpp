#include "settings/navigation.hpp"

#include "settings/web_link.hpp"

namespace wendloft::settings {

std::string settings_page_address(bool reports) {
  return std::string(SETTINGS_ORIGIN) + (reports ? "/#reports" : "/");
}

bool navigation_filter(std::string_view url, platform::ShellOpener& opener) {
  if (url.starts_with(SETTINGS_ORIGIN)) {
    const std::string_view rest = url.substr(SETTINGS_ORIGIN.size());
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return true;
  }
  open_web_link(url, opener);
  return false;
}

void new_window_handler(std::string_view url, platform::ShellOpener& opener) { open_web_link(url, opener); }

}  // namespace wendloft::settings
