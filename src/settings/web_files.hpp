#pragma once
// The settings page's three files, embedded into the program when it is built
// (from web/); nothing is read from disk at run time.
#include <string_view>

namespace wendloft::settings {

std::string_view web_index_html();
std::string_view web_app_js();
std::string_view web_style_css();

}  // namespace wendloft::settings
