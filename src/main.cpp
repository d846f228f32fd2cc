// The one executable of the program.
#include <string_view>

#include "core/log/log.hpp"
#include "core/version.hpp"
#include "settings/settings_window.hpp"

namespace {

bool has_argument(int argc, char** argv, std::string_view wanted) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == wanted) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (has_argument(argc, argv, "--settings")) {
    wendloft::settings::run_settings_window(has_argument(argc, argv, "--reports"));
    return 0;
  }
  wendloft::log_line_owned(std::string("agent-start version=") + wendloft::APP_VERSION);
  return 0;
}
