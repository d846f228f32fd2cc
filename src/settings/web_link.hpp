#pragma once
// Outside links open in the user's default browser, and only http and https ones.
#include <string_view>

#include "platform/shell.hpp"

namespace wendloft::settings {

// Opens `url` as given when it begins, in any ASCII letter case, with "http://"
// or "https://"; any other text, the empty one included, is ignored.
void open_web_link(std::string_view url, platform::ShellOpener& opener);

}  // namespace wendloft::settings
